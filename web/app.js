// Starts the page: asks the program for its version and shows it.
'use strict';
window.ketterly.invoke('app_version').then(
  (version) => { document.getElementById('version').textContent = version; document.title += ' ' + version; },
  (message) => { document.getElementById('version').textContent = String(message); });
