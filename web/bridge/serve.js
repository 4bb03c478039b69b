// The page's one global object, `ketterly`, with
//   invoke(name, args) -> Promise of the answer (an ArrayBuffer for bytes);
//     a failed command rejects with its message text;
//   listen(event, handler) -> a function that stops listening.
// This one reaches serve mode over HTTP, with the token from the page address.
(() => {
  const token = new URLSearchParams(window.location.search).get('token') || '';
  const handlers = new Map();
  const invoke = async (name, args) => {
    const response = await fetch('/invoke/' + encodeURIComponent(String(name)), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Ketterly-Token': token },
      body: JSON.stringify(args === undefined ? {} : args),
    });
    const type = response.headers.get('Content-Type') || '';
    if (type.startsWith('application/octet-stream')) {
      if (!response.ok) throw new TextDecoder().decode(await response.arrayBuffer());
      return response.arrayBuffer();
    }
    const value = JSON.parse(await response.text());
    if (!response.ok) throw value;
    return value;
  };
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
