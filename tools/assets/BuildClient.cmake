# cmake -DCLIENT_DIR=<client> -DSTAMP=<file> -P BuildClient.cmake
# Runs the front end's build. Build folders of one work tree share client/dist,
# so the build holds a lock while Vite rewrites it.
if(NOT EXISTS ${CLIENT_DIR}/node_modules/.bin/vite)
  message(FATAL_ERROR "client/node_modules is missing or incomplete: run scripts/setup.sh first")
endif()
find_program(NPM_PROGRAM npm)
if(NOT NPM_PROGRAM)
  message(FATAL_ERROR "npm was not found: run scripts/setup.sh first")
endif()

file(LOCK ${CLIENT_DIR}/node_modules/.kova-build.lock GUARD PROCESS TIMEOUT 600 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "cannot lock client/ for the front-end build: ${lock_result}")
endif()
execute_process(
  COMMAND ${NPM_PROGRAM} run build --silent
  WORKING_DIRECTORY ${CLIENT_DIR}
  RESULT_VARIABLE build_result)
if(NOT build_result EQUAL 0)
  message(FATAL_ERROR "the front-end build (npm run build in client/) failed")
endif()
file(TOUCH ${STAMP})
