// The program's one notification-area icon in a real system tray: it embeds
// once, carries its title, and hovering it shows the configured tooltip.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { install, launch, findWindow, waitFor } from '../lib/harness.mjs';
import {
  TOOLTIP, trayDesktop, waitForIcon, embeddedIcons, xembedWindows, windowName,
  mappedOfType, capture, removeInstall, referenceTooltip, samePixels, xdo,
} from './support.mjs';

const x = trayDesktop();

test('exactly one icon embeds, titled KOVA, and its tooltip is the configured text', async () => {
  const dir = install();
  const env = { ...x.env, ...dir.env };
  const app = launch(dir.program, { env });
  try {
    const icon = await waitForIcon(x.env, app.pid);
    // Still one once start-up is over and the main window is up.
    await findWindow(x.env, app.pid);
    await sleep(500);
    assert.deepEqual(embeddedIcons(x.env, app.pid).map((i) => i.id), [icon.id]);
    assert.deepEqual(xembedWindows(x.env, app.pid), [icon.id], 'no second icon outside the tray');
    assert.equal(windowName(x.env, icon.id), 'KOVA');
    // GTK complains when an icon's window is made again after it was shown.
    assert.doesNotMatch(app.stderr, /CRITICAL|WARNING/);
    const geometry = icon;
    assert.ok(geometry.width > 0 && geometry.width <= 32 && geometry.height > 0 && geometry.height <= 32,
      `icon size ${geometry.width}x${geometry.height}`);

    // The tooltip's text is not on any X property, so its pixels are compared
    // with a tooltip GTK draws for the expected text in the same session.
    xdo(x.env, 'mousemove', geometry.centre.x, geometry.centre.y);
    xdo(x.env, 'mousemove', geometry.centre.x + 1, geometry.centre.y);
    const tip = await waitFor(() => mappedOfType(x.env, app.pid, 'TOOLTIP')[0], { what: 'the icon\'s tooltip' });
    const shown = capture(x.env, tip);
    xdo(x.env, 'mousemove', 900, 900);
    await waitFor(() => mappedOfType(x.env, app.pid, 'TOOLTIP').length === 0, { what: 'the tooltip to hide' });

    const expected = await referenceTooltip(env, TOOLTIP);
    assert.ok(samePixels(shown, expected), `tooltip ${shown.width}x${shown.height}, ` +
      `reference ${expected.width}x${expected.height}`);
    // The comparison tells a near miss apart.
    const hyphen = await referenceTooltip(env, 'KOVA - Corvane Technologies');
    assert.ok(!samePixels(shown, hyphen), 'a hyphen for the em dash draws differently');
  } finally {
    await app.kill();
    await removeInstall(dir);
  }
});
