// Ombrant as the browser tests install it: its presence record in the test's
// Documents/Brennock/Apps, taking the formats named.
import fs from 'node:fs';
import path from 'node:path';

export const TAKES_VALUES = ['brennock.propellant/1', 'brennock.inbox-suggestion/1'];
export const TAKES_RESULTS = [...TAKES_VALUES, 'brennock.inbox-suggestion/2'];

export function installOmbrant(session, accepts) {
  const apps = path.join(session.program.documents, 'Brennock', 'Apps');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(path.join(apps, 'Ombrant.json'), JSON.stringify({
    format: 'brennock.app', version: 1, app: 'Ombrant', app_version: '0.66.0', deep_link_scheme: 'ombrant',
    accepts, written_utc: '2025-03-07T09:00:00Z',
  }, null, 2));
}
