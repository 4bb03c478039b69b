// The page's one global object, `ketterly`, with
//   invoke(name, args) -> Promise of the answer (an ArrayBuffer for bytes);
//     a failed command rejects with its message text;
//   listen(event, handler) -> a function that stops listening.
// This one reaches the program through the window's script message handler.
(() => {
  const handlers = new Map();
  const post = window.webkit.messageHandlers.ketterly;
  const invoke = (name, args) =>
    post.postMessage(JSON.stringify({ name: String(name), args: args === undefined ? {} : args }))
      .then((reply) => {
        if (reply instanceof ArrayBuffer) return reply;
        const answer = JSON.parse(reply);
        if (answer.ok) return answer.value;
        throw answer.error;
      });
  const listen = (event, handler) => {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event).add(handler);
    return () => handlers.get(event).delete(handler);
  };
  // The shell calls this on the main thread to deliver an event.
  Object.defineProperty(window, '__ketterlyEmit', {
    value: (event, payload) => {
      for (const h of handlers.get(event) || []) { try { h(payload); } catch (e) { console.error(e); } }
    },
  });
  Object.defineProperty(window, 'ketterly', { value: Object.freeze({ invoke, listen }) });
})();
