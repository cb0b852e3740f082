/*
 * The process entry: passes argc and argv straight to entry_point and returns its result.
 */
#include "lib/entry.hpp"

int main(int argc, char** argv) { return kova_lib::entry_point(argc, argv); }
