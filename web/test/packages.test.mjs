// The page's test packages install and run on Debian 12's own Node.js, which
// scripts/deps installs: every locked package that names the Node.js it needs
// takes that version.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { webDir } from './scripts.mjs';

const DEBIAN_12_NODE = [18, 20, 4];

function parts(version) {
  const numbers = version.replace(/^v/, '').split('.').map(Number);
  if (numbers.some((n) => !Number.isInteger(n))) throw new Error(`"${version}" is not a version`);
  return numbers;
}

// -1, 0 or 1 as a is older than, the same as or newer than b, over b's parts.
function compare(a, b) {
  for (let i = 0; i < b.length; i++) if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// Whether `version` ([major, minor, patch]) is in an engines range as npm writes
// them: alternatives joined by ||, each comparators joined by spaces.
function inRange(version, range) {
  return range.split('||').some((alternative) => {
    const words = alternative.trim().replace(/(>=|<=|>|<|\^|~|=)\s+/g, '$1').split(/\s+/).filter(Boolean);
    return words.every((word) => {
      const [, op, text] = /^(>=|<=|>|<|\^|~|=)?(v?[\d.]+)$/.exec(word) || [];
      if (text === undefined) throw new Error(`"${word}" in "${range}" is not read here`);
      const want = parts(text);
      const order = compare(version, want);
      const major = version[0] === want[0];
      switch (op) {
        case '>=': return order >= 0;
        case '>': return order > 0;
        case '<=': return order <= 0;
        case '<': return order < 0;
        case '^': return major && order >= 0;
        case '~': return major && (want.length < 2 || version[1] === want[1]) && order >= 0;
        default: return order === 0;
      }
    });
  });
}

test('the range reader takes the forms the lock file holds', () => {
  const cases = [
    ['>=18', true], ['>= 14', true], ['>=20', false], ['>=v12.22.7', true], ['>=0.4.0', true],
    ['^18.18.0 || ^20.9.0 || >=21.1.0', true], ['^20.19.0 || ^22.12.0 || >=24.0.0', false],
    ['20 || >=22', false], ['18', true], ['^10 || ^12.20.0 || ^14.13.0 || >=15.0.0', true],
    ['>=18.20.5', false], ['~18.20.0', true], ['~18.19.0', false],
  ];
  for (const [range, inside] of cases) assert.equal(inRange(DEBIAN_12_NODE, range), inside, range);
});

test('every locked test package runs on Debian 12\'s Node.js', () => {
  const lock = JSON.parse(fs.readFileSync(path.join(webDir, 'package-lock.json'), 'utf8'));
  const refusing = Object.entries(lock.packages)
    .filter(([, entry]) => entry.engines && typeof entry.engines.node === 'string' && !inRange(DEBIAN_12_NODE, entry.engines.node))
    .map(([name, entry]) => `${name} ${entry.version} needs Node.js ${entry.engines.node}`);
  assert.deepEqual(refusing, []);
});
