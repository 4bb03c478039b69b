import { test } from 'node:test';
import assert from 'node:assert/strict';
import { plainFileFault } from '../file-faults.js';

const RESULT = 'This is not a Ketterly research result: ';

test('every kind of reading fault is said in plain words, the reader\'s position kept as a detail', () => {
  const cases = [
    // The fault alone: a sentence of its own.
    ['missing field `result` at line 1 column 52', 'The "result" part is missing (line 1, column 52).'],
    ['duplicate field `label`', 'The "label" part is given twice.'],
    ['unknown field `colour`, expected `label` or `kind`', 'The "colour" part is not one Ketterly knows.'],
    ['invalid type: null, expected f64', 'A value is empty where a number belongs.'],
    ['invalid type: string "abc", expected f64', 'A value is the text "abc" where a number belongs.'],
    ['invalid type: string "a\\"b", expected f64', 'A value is the text "a\\"b" where a number belongs.'],
    ['invalid type: floating point `3.0`, expected u32', 'A value is the number 3.0 where a whole number belongs.'],
    ['invalid type: integer `7`, expected a string', 'A value is the number 7 where a text belongs.'],
    ['invalid type: boolean `false`, expected a sequence', 'A value is false where a list belongs.'],
    ['invalid type: sequence, expected a map', 'A value is a list where a group of named values belongs.'],
    ['invalid type: map, expected string or map', 'A value is a group of named values where a text or a group of named values belongs.'],
    ['invalid type: integer `1`, expected unit', 'A value is the number 1 where an empty value belongs.'],
    ['invalid type: integer `7`, expected struct LoadsMotor', 'A value is the number 7 where a loads motor record belongs.'],
    ['invalid type: sequence, expected struct AlongFrame', 'A value is a list where an along-the-core frame belongs.'],
    ['invalid value: integer `-1`, expected u32', 'A value is the number -1 where a whole number from 0 to 4294967295 belongs.'],
    ['invalid value: map, expected map with a single key', 'A value is a group of named values where a group of one named value belongs.'],
    ['invalid length 0, expected struct Dims with 4 elements', 'A list has 0 entries where a set of dimensions needs 4.'],
    ['invalid length 1, expected struct Evidence with 2 elements', 'A list has 1 entry where an evidence record needs 2.'],
    ['invalid length 5, expected fewer elements in array', 'A list has more entries than it takes.'],
    ['unknown variant `x`, expected `a`', '"x" is not one of the accepted choices, "a".'],
    ['unknown variant `x`, expected one of `a`, `b`, `c` at line 2 column 9', '"x" is not one of the accepted choices, "a", "b" or "c" (line 2, column 9).'],
    ['unknown variant `x`, there are no variants', '"x" is not an accepted choice.'],
    ['EOF while parsing a value at line 1 column 0', 'The file ends too early (line 1, column 0).'],
    ['EOF while parsing an object at line 3 column 1', 'The file ends too early (line 3, column 1).'],
    ['trailing characters at line 1 column 9', 'There is more text after the end of the data (line 1, column 9).'],
    ['trailing comma at line 1 column 4', 'A comma is followed by no value (line 1, column 4).'],
    // A byte-order mark ahead of the data is refused right at the start.
    ['expected value at line 1 column 1', 'It does not begin with JSON data (line 1, column 1).'],
    ['expected value at line 4 column 12', 'It has something other than a value where a value should be (line 4, column 12).'],
    ['key must be a string at line 1 column 2', 'An object has a name that is not in quotes (line 1, column 2).'],
    ['expected `,` or `]` at line 1 column 4', 'A list lacks a comma or its closing ] (line 1, column 4).'],
    ['number out of range at line 1 column 80', 'A number is too large (line 1, column 80).'],
    ['recursion limit exceeded at line 1 column 128', 'It is nested too deeply (line 1, column 128).'],

    // Inside the program's own sentences: the wrapper stays, the fault follows
    // it as a clause, a fault in parentheses moves behind a colon.
    [RESULT + 'missing field `result` at line 1 column 52', RESULT + 'the "result" part is missing (line 1, column 52).'],
    [RESULT + 'invalid type: string "x", expected struct ResultFile (line 1, column 3)',
      RESULT + 'a value is the text "x" where a research result file belongs (line 1, column 3).'],
    [RESULT + 'invalid length 0, expected struct ResultFile with 3 elements (line 1, column 2)',
      RESULT + 'a list has 0 entries where a research result file needs 3 (line 1, column 2).'],
    [RESULT + 'unknown variant `Modeled`, expected `modeled` or `measured` (line 1, column 70)',
      RESULT + '"Modeled" is not one of the accepted choices, "modeled" or "measured" (line 1, column 70).'],
    ['It is not valid JSON (EOF while parsing a value at line 1 column 59).', 'It is not valid JSON: the file ends too early (line 1, column 59).'],
    ['This is not a Brennock propellant file: it is not JSON (expected value at line 1 column 1).',
      'This is not a Brennock propellant file: it is not JSON; it does not begin with JSON data (line 1, column 1).'],
    ['It is a case suggestion Ketterly cannot read (duplicate field `label`).', 'It is a case suggestion Ketterly cannot read: the "label" part is given twice.'],
    ['It is a case suggestion Ketterly cannot read (invalid type: null, expected a string).',
      'It is a case suggestion Ketterly cannot read: a value is empty where a text belongs.'],
    ['plan.json could not be read (missing field `design_id`)', 'plan.json could not be read: the "design_id" part is missing.'],
    ['This widget cannot be read: missing field `name`.', 'This widget cannot be read: the "name" part is missing.'],
    // Inside a sentence that goes on, the parentheses stay.
    ['Ketterly did not add a.bkprop (invalid type: null, expected f64) because it is damaged.',
      'Ketterly did not add a.bkprop (a value is empty where a number belongs) because it is damaged.'],
    ['The saved profile is not used: expected value at line 1 column 1. Ketterly uses its defaults.',
      'The saved profile is not used: it does not begin with JSON data (line 1, column 1). Ketterly uses its defaults.'],
    ['Could not be read: trailing characters at line 2 column 1. Could not be read: recursion limit exceeded',
      'Could not be read: there is more text after the end of the data (line 2, column 1). Could not be read: it is nested too deeply.'],

    // Texts without a reader's fault stand as they are, full stop or none.
    ['Could not read the file: it is not a regular file', 'Could not read the file: it is not a regular file'],
    ['This is not a Ketterly research result: it has no "result" entry (line 1, column 39)',
      'This is not a Ketterly research result: it has no "result" entry (line 1, column 39)'],
    ['Ombrant declined T_surface: out of range. It stays entered here.', 'Ombrant declined T_surface: out of range. It stays entered here.'],
    ['The expected value of the thrust is 120 N.', 'The expected value of the thrust is 120 N.'],
    ['The result has no label.', 'The result has no label.'],
    ['', ''],
  ];
  for (const [said, want] of cases) {
    const plain = plainFileFault(said);
    assert.equal(plain, want, said);
    assert.ok(!/\.\.$/.test(plain), 'one full stop: ' + plain);
    assert.equal(plainFileFault(plain), plain, 'plain words are left as they are: ' + plain);
  }
});

test('a key the page names is said by its name, any other in quotes', () => {
  const nameOf = (key) => ({ mu_gas: 'gas viscosity' })[key];
  assert.equal(plainFileFault('Ombrant\'s reply: missing field `mu_gas` at line 1 column 9', nameOf),
    'Ombrant\'s reply: the gas viscosity part is missing (line 1, column 9).');
  assert.equal(plainFileFault('Ombrant\'s reply: duplicate field `rho` at line 1 column 9', nameOf),
    'Ombrant\'s reply: the "rho" part is given twice (line 1, column 9).');
});

test('what is not text is said as text', () => {
  assert.equal(plainFileFault(null), 'null');
  assert.equal(plainFileFault({ toString: () => 'missing field `a`' }), 'The "a" part is missing.');
});
