// The words of the Ombrant notices on the Design page, against the real
// program, before the Burn page's checklist has named anything: values are
// named by the field registry, Ombrant's own sentences keep their single
// full stop, and a dismissal that Ombrant overtook by rewriting its reply is
// said beside the reply, naming what it answers rather than its id.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';
import { TAKES_VALUES, installOmbrant } from './ombrant-presence.mjs';

const ID = 'kts_20250308T100000_00000a';

const file = sessionPerFile({
  ready: async ({ page, session }) => {
    installOmbrant(session, TAKES_VALUES);
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
  },
});

function inbox(...parts) {
  return path.join(file.session.program.documents, 'Brennock', 'Inbox', 'Ketterly', ...parts);
}

function reply(propellantId, repliedUtc) {
  return JSON.stringify({
    format: 'brennock.inbox-reply', version: 1, id: ID, propellant: { id: propellantId, revision_seen: 8 },
    accepted: [{ key: 'k_solid' }], declined: [{ key: 'T_surface', code: 'needs_citation', reason: 'It needs a citation.' }],
    replied_utc: repliedUtc,
  });
}

test('the notices name values by the field registry, keep Ombrant\'s full stop, and say why a dismissal was refused', async () => {
  const { page, session } = file;
  const propellantId = await page.evaluate(() => pg.S.motor.propellant.id);
  // Neither value is one the checklist of the method chosen has named.
  const named = await page.evaluate(() => [pg.EI.data, ...(pg.EI.all || [])].flatMap((a) => (a && a.readiness ? a.readiness.rows : [])).map((r) => r.key));
  assert.ok(!named.includes('k_solid') && !named.includes('T_surface'), named.join(', '));
  fs.mkdirSync(inbox('sent'), { recursive: true });
  fs.writeFileSync(inbox('sent', ID + '.json'), JSON.stringify({
    format: 'brennock.inbox-suggestion', version: 1, id: ID, created_utc: '2025-03-08T09:00:00Z',
    propellant: { id: propellantId, revision: 8, name: 'KNSB' },
    values: [{ key: 'k_solid', value: 0.41, unit: 'W/(m K)', provenance: 'measured' }, { key: 'T_surface', value: 900, unit: 'K', provenance: 'literature' }],
  }));
  fs.writeFileSync(inbox(ID + '.json'), reply(propellantId, '2025-03-08T10:00:00Z'));
  await page.evaluate(() => pg.lkRefresh());
  const box = () => document.getElementById('lk-design').textContent;
  await waitForPage(page, 'the reply on the Design page', () => /Ombrant accepted/.test(document.getElementById('lk-design').textContent));
  const shown = await page.evaluate(box);
  assert.match(shown, /Ombrant accepted Solid thermal conductivity k_s\. It clears here once you publish the propellant again\./);
  assert.match(shown, /Ombrant declined Burning-surface temperature T_s: It needs a citation\. It stays entered here\./);

  // Ombrant answers again, within the same second, while the user dismisses the reply.
  fs.writeFileSync(inbox(ID + '.json'), reply(propellantId, '2025-03-08T10:00:00Z').replace('"revision_seen":8', '"revision_seen":9'));
  await page.click('#lk-design button:text-is("Dismiss")');
  await waitForPage(page, 'the refusal beside the reply', () => /Ombrant changed its reply/.test(document.getElementById('lk-design').textContent));
  assert.match(await page.evaluate(box), /Ombrant changed its reply on 2 values \(Solid thermal conductivity, Burning-surface temperature\) while you were filing it away; nothing was moved\. Look at its reply again\./);
  assert.ok(fs.existsSync(inbox(ID + '.json')), 'the newer reply waits to be seen');
  assert.ok(!fs.existsSync(inbox('done', ID + '.json')));

  // Looked at, it is filed away with its copy.
  await page.click('#lk-design button:text-is("Dismiss")');
  await waitUntil('the reply filed away', () => fs.existsSync(inbox('done', ID + '.json')) && fs.existsSync(inbox('done', ID + '.sent.json')));
  await waitForPage(page, 'the notice gone', () => !/Ombrant (accepted|changed)/.test(document.getElementById('lk-design').textContent));
  session.assertNoProblems();
});
