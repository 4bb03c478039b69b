// Writes what the test-stand program publishes about its campaigns into the
// temporary Documents/Brennock, for the browser tests that choose firings.
import fs from 'node:fs';
import path from 'node:path';

// One campaign status file, Campaigns/{name}.json, holding these campaigns.
export function writeCampaigns(brennock, name, campaigns) {
  fs.mkdirSync(path.join(brennock, 'Campaigns'), { recursive: true });
  fs.writeFileSync(path.join(brennock, 'Campaigns', name + '.json'),
    JSON.stringify({ format: 'brennock.eb-campaign-status', version: 1, campaigns }));
}

// An erosive characterisation campaign whose listed firings are all usable.
export function usableCampaign(id, name, testIds, state = 'complete') {
  const n = testIds.length;
  return {
    campaign_id: id, name, purpose: 'erosive_characterization', state, planned: n, fired: n, usable: n,
    tests: testIds.map((testId) => ({ test_id: testId, state: 'usable' })),
  };
}
