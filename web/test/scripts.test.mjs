import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { loadScripts, webDir } from './scripts.mjs';

// The line (1-based) of a module's text that holds `text`.
function lineOf(file, text) {
  const lines = fs.readFileSync(path.join(webDir, file), 'utf8').split('\n');
  const at = lines.findIndex((line) => line.includes(text));
  assert.ok(at >= 0, text + ' is in ' + file);
  return at + 1;
}

test('a failure in a loaded module names the module\'s own file and line, whether it runs later or while loading', () => {
  const cases = [
    {
      // A call into a module after everything has loaded.
      run: () => loadScripts(['units.js', 'format.js']).get('tellParts("nothing")'),
      file: 'parts.js', line: lineOf('parts.js', 'if (!(moment in PAGE_MOMENTS))'), message: /"nothing" is no moment of the page/,
    },
    {
      // A module that reads a name at load time from one the list left out.
      run: () => loadScripts(['units.js', 'format.js', 'base.js', 'eb-checklist.js']),
      file: 'eb-checklist.js', line: lineOf('eb-checklist.js', '= EB_STATE_ICON;'), message: /EB_STATE_ICON is not defined/,
    },
  ];
  for (const { run, file, line, message } of cases) {
    let failure = null;
    try {
      run();
    } catch (error) {
      failure = error;
    }
    assert.ok(failure, file + ' fails');
    assert.match(failure.message, message);
    const frame = failure.stack.split('\n').find((l) => l.trim().startsWith('at ') && l.includes(webDir));
    assert.ok(frame && frame.includes(path.join(webDir, file) + ':' + line + ':'), file + ':' + line + ' in ' + failure.stack);
  }
});
