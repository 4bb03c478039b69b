// A command's failure in a user's words, for every part of the page that shows
// one, and within it a file's reading fault. The native readers and the peers'
// replies describe what is wrong with a file in a JSON reader's terms
// ("missing field `result` at line 1 column 52", "invalid type: null,
// expected f64"); the page shows that part as a plain clause and keeps the
// reader's position as a trailing detail. A text with no such part is shown as
// it stands. Pure functions, importing nothing from the page.

// Where a reader stopped: its own " at line 3 column 7", or the program's
// " (line 3, column 7)".
const POSITION = / at line (\d+) column (\d+)| \(line (\d+), column (\d+)\)/y;

// A reader's fault begins a text, a clause after ": " or a parenthesis.
const STARTS = '(?<=^|: |\\()';

const QUOTED = '"(?:[^"\\\\]|\\\\.)*"';
const TICKED = '`[^`]*`';
// The value a reader found: "null", "sequence", "map", "unit", or a kind with
// the value itself ("integer `7`", "string \"abc\"").
const FOUND = `(?:null|sequence|map|unit|(?:boolean|integer|floating point|char) ${TICKED}|string ${QUOTED}|[a-z ]+ ${TICKED})`;
// What the reader expected, up to the end of its text.
const EXPECTED = '(?:[^()`":.]|`[^`]*`)+?(?=$|[).:]| at line \\d| \\(line \\d)';

// Each fault: its pattern, and its clause from the pattern's groups.
// `name(key)` names a key as the page does.
const FAULTS = [
  [`missing field (${TICKED})`, (m, name) => 'the ' + name(m[1]) + ' part is missing'],
  [`duplicate field (${TICKED})`, (m, name) => 'the ' + name(m[1]) + ' part is given twice'],
  [`unknown field (${TICKED}), (?:expected (${EXPECTED})|there are no fields)`,
    (m, name) => 'the ' + name(m[1]) + ' part is not one Ketterly knows'],
  [`invalid type: (${FOUND}), expected (${EXPECTED})`, (m) => foundWords(m[1]) + ' where ' + expectedWords(m[2], false) + ' belongs'],
  [`invalid value: (${FOUND}), expected (${EXPECTED})`, (m) => foundWords(m[1]) + ' where ' + expectedWords(m[2], true) + ' belongs'],
  [`invalid length (\\d+), expected (${EXPECTED})`, (m) => lengthWords(Number(m[1]), m[2])],
  [`unknown variant (${TICKED}), (?:expected (${EXPECTED})|there are no variants)`, (m) => choiceWords(m[1], m[2])],
  ['EOF while parsing (?:a value|a list|an object|a string)', () => 'the file ends too early'],
  ['trailing characters', () => 'there is more text after the end of the data'],
  ['trailing comma', () => 'a comma is followed by no value'],
  ['expected value', (m, name, at) => (at && at.line === 1 && at.column === 1
    ? 'it does not begin with JSON data'
    : 'it has something other than a value where a value should be')],
  ['expected `,` or `\\]`', () => 'a list lacks a comma or its closing ]'],
  ['expected `,` or `\\}`', () => 'an object lacks a comma or its closing }'],
  ['expected `:`', () => 'an object has a name without a colon after it'],
  ['key must be a string', () => 'an object has a name that is not in quotes'],
  ['expected ident', () => 'it has a word other than true, false or null'],
  ['invalid number', () => 'it has a number in a form JSON does not allow'],
  ['number out of range', () => 'a number is too large'],
  ['recursion limit exceeded', () => 'it is nested too deeply'],
].map(([pattern, words]) => ({ pattern: new RegExp(STARTS + pattern, 'g'), words }));

// The value found, as the subject of a clause.
function foundWords(found) {
  if (found === 'null' || found === 'unit') return 'a value is empty';
  if (found === 'sequence') return 'a value is a list';
  if (found === 'map') return 'a value is a group of named values';
  const ticked = /^([a-z ]+) `([^`]*)`$/.exec(found);
  if (ticked && (ticked[1] === 'integer' || ticked[1] === 'floating point')) return 'a value is the number ' + ticked[2];
  if (ticked && ticked[1] === 'boolean') return 'a value is ' + ticked[2];
  if (ticked && ticked[1] === 'char') return 'a value is the text "' + ticked[2] + '"';
  if (ticked) return 'a value is the ' + ticked[1] + ' ' + ticked[2];
  return 'a value is the text ' + found.slice('string '.length);
}

// Records whose reader's name is not the user's.
const RECORD_WORDS = {
  ResultFile: 'a research result file',
  ResearchResult: 'a research result',
  AlongCore: 'an along-the-core record',
  AlongFrame: 'an along-the-core frame',
  CaseRef: 'a case reference',
  MotorRef: 'a motor reference',
  Dims: 'a set of dimensions',
};

// A record's reader's name ("struct LoadsMotor") as words: "a loads motor record".
function recordWords(name) {
  if (Object.prototype.hasOwnProperty.call(RECORD_WORDS, name)) return RECORD_WORDS[name];
  const words = name.replace(/([a-z0-9])([A-Z])/g, '$1 $2').toLowerCase();
  return (/^[aeiou]/.test(words) ? 'an ' : 'a ') + words + ' record';
}

const WHOLE_RANGES = { u8: ' from 0 to 255', u16: ' from 0 to 65535', u32: ' from 0 to 4294967295' };

// What the reader expected, as the object of "where … belongs". `ranged`: the
// value was of the right kind but out of its range, so a whole number says its range.
function expectedWords(expected, ranged) {
  const record = /^struct (\w+)$/.exec(expected);
  if (record) return recordWords(record[1]);
  if (/^f(32|64)$/.test(expected)) return 'a number';
  if (/^[ui](8|16|32|64|128|size)$/.test(expected)) {
    return 'a whole number' + (ranged ? WHOLE_RANGES[expected] || (expected[0] === 'u' ? ' of 0 or more' : '') : '');
  }
  const plain = {
    'a string': 'a text', string: 'a text', 'a sequence': 'a list', sequence: 'a list', 'a map': 'a group of named values',
    map: 'a group of named values', 'map with a single key': 'a group of one named value',
    'string or map': 'a text or a group of named values', 'a boolean': 'true or false', bool: 'true or false', unit: 'an empty value',
  };
  return Object.prototype.hasOwnProperty.call(plain, expected) ? plain[expected] : expected;
}

function entries(n) {
  return n + (n === 1 ? ' entry' : ' entries');
}

function lengthWords(count, expected) {
  const record = /^struct (\w+) with (\d+) elements?$/.exec(expected);
  if (record) return 'a list has ' + entries(count) + ' where ' + recordWords(record[1]) + ' needs ' + record[2];
  if (expected === 'fewer elements in array') return 'a list has more entries than it takes';
  return 'a list has ' + entries(count) + ' where ' + expectedWords(expected, false) + ' belongs';
}

// "unknown variant `x`, expected `a` or `b`" as '"x" is not one of the accepted choices, "a" or "b"'.
function choiceWords(given, expected) {
  const quote = (ticked) => '"' + ticked.slice(1, -1) + '"';
  const choices = (expected || '').match(/`[^`]*`/g) || [];
  if (!choices.length) return quote(given) + ' is not an accepted choice';
  const listed = choices.length < 2 ? quote(choices[0])
    : choices.slice(0, -1).map(quote).join(', ') + ' or ' + quote(choices[choices.length - 1]);
  return quote(given) + ' is not one of the accepted choices, ' + listed;
}

// The earliest fault in `text` at or after `from`, with its clause's groups.
function firstFault(text, from) {
  let best = null;
  for (const fault of FAULTS) {
    fault.pattern.lastIndex = from;
    const m = fault.pattern.exec(text);
    if (m && (!best || m.index < best.m.index)) best = { fault, m };
  }
  return best;
}

// `text` with every reader's fault in it said in plain words, the reader's
// position kept as "(line L, column C)". A fault in parentheses that ends a
// sentence becomes a clause after a colon: "It is not valid JSON (EOF while
// parsing a value at line 1 column 59)." reads "It is not valid JSON: the
// file ends too early (line 1, column 59)." `nameOf(key)`: the page's name for
// a key of the file, or nothing, when the key itself is shown in quotes.
export function plainFileFault(text, nameOf = () => null) {
  const said = String(text);
  const name = (ticked) => nameOf(ticked.slice(1, -1)) || '"' + ticked.slice(1, -1) + '"';
  let out = '';
  let from = 0;
  for (let hit = firstFault(said, 0); hit; hit = firstFault(said, from)) {
    const { fault, m } = hit;
    POSITION.lastIndex = m.index + m[0].length;
    const p = POSITION.exec(said);
    const at = p ? { line: Number(p[1] || p[3]), column: Number(p[2] || p[4]) } : null;
    let end = p ? POSITION.lastIndex : m.index + m[0].length;
    let before = said.slice(from, m.index);
    if (before.endsWith('(') && /^\)(\.|$)/.test(said.slice(end))) {
      // A sentence that already has its colon takes a semicolon instead.
      const lead = before.slice(0, -1).replace(/ $/, '');
      before = lead + (/: [^.!?]*$/.test(out + lead) ? '; ' : ': ');
      end += 1;
    }
    let words = fault.words(m, name, at);
    if (!(out + before).trim() || /[.!?] $/.test(out + before)) words = words[0].toUpperCase() + words.slice(1);
    out += before + words + (at ? ' (line ' + at.line + ', column ' + at.column + ')' : '');
    from = end;
  }
  if (!from) return said;
  const rest = said.slice(from);
  return out + (rest || '.').replace(/^\.*$/, '.');
}

// A command's failure arrives as its text, with a file's reading fault said in
// plain words; anything else is made into one.
export function errorText(error) {
  if (typeof error === 'string') return plainFileFault(error);
  if (error && typeof error.message === 'string') return plainFileFault(error.message);
  return String(error);
}
