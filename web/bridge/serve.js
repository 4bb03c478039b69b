// The page's one global object, `ketterly`, with
//   invoke(name, args) -> Promise of the answer (an ArrayBuffer for bytes);
//     a failed command rejects with its message text;
//   listen(event, handler) -> a function that stops listening.
// This one reaches serve mode over HTTP, with the token from the page address.
(() => {
  const token = new URLSearchParams(window.location.search).get('token') || '';
  // A page left open while Ketterly was started again holds the last run's
  // token (refused) or reaches nothing at all: only a reload mends either.
  const RESTARTED = 'Ketterly has been started again since this page was opened, so the page can no longer reach it. Reload the page to go on.';
  const GONE = 'Ketterly did not answer: it may have been closed or started again. Reload the page to go on, or start Ketterly again if it is closed.';
  const handlers = new Map();
  // A 503 means Ketterly had as many connections open as it takes; it closes
  // idle ones to make room, so a command is sent again after these short
  // waits before the refusal is shown.
  const RETRY_WAITS_MS = [100, 250, 500, 1000];
  // XMLHttpRequest rather than fetch: Chromium hands a fetch body to the page
  // in many small pieces, and a simulation's answer of a megabyte or more then
  // takes two to three times as long to arrive as the same answer read whole.
  const invoke = (name, args) => new Promise((resolve, reject) => {
    const body = JSON.stringify(args === undefined ? {} : args);
    const send = (attempt) => {
      const request = new XMLHttpRequest();
      request.open('POST', '/invoke/' + encodeURIComponent(String(name)));
      request.setRequestHeader('Content-Type', 'application/json');
      request.setRequestHeader('X-Ketterly-Token', token);
      let bytes = false;
      request.onreadystatechange = () => {
        if (request.readyState !== XMLHttpRequest.HEADERS_RECEIVED) return;
        bytes = (request.getResponseHeader('Content-Type') || '').startsWith('application/octet-stream');
        if (bytes) request.responseType = 'arraybuffer';
      };
      request.onload = () => {
        if (request.status === 503 && attempt < RETRY_WAITS_MS.length) {
          setTimeout(() => send(attempt + 1), RETRY_WAITS_MS[attempt]);
          return;
        }
        if (request.status === 401 || request.status === 403) {
          reject(RESTARTED);
          return;
        }
        const ok = request.status >= 200 && request.status < 300;
        if (bytes) {
          if (ok) resolve(request.response);
          else reject(new TextDecoder().decode(request.response));
          return;
        }
        let value;
        try { value = JSON.parse(request.responseText); } catch (err) { reject(err); return; }
        if (ok) resolve(value);
        else reject(value);
      };
      request.onerror = () => reject(GONE);
      request.send(body);
    };
    send(0);
  });
  let source = null;
  const listen = (event, handler) => {
    if (!handlers.has(event)) {
      handlers.set(event, new Set());
      if (source === null) source = new EventSource('/events?token=' + encodeURIComponent(token));
      source.addEventListener(event, (e) => {
        const payload = JSON.parse(e.data);
        for (const h of handlers.get(event)) { try { h(payload); } catch (err) { console.error(err); } }
      });
    }
    handlers.get(event).add(handler);
    return () => handlers.get(event).delete(handler);
  };
  Object.defineProperty(window, 'ketterly', { value: Object.freeze({ invoke, listen }) });
})();
