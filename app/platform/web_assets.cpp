/*
 * Supplies what the web page needs whichever way it is shown: its embedded files with their media
 * types, its content security policy, and the script that connects it to the program. A request
 * path is looked up among the bridge path and the embedded assets. The two bridge scripts offer
 * the page the same calls, one over WebKit message handlers and the other over HTTP, so a change
 * to what one returns or throws has to be made in both.
 */
#include "platform/web_assets.hpp"

namespace ketterly::platform {

namespace {

bool ends_with(std::string_view text, std::string_view end) {
    // The length is compared first because the subtraction would wrap for a text shorter than the
    // ending, and substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// Endings are matched with case, so "/A.PNG" gets the general binary type, as does any ending not
// listed.
std::string media_type_for(std::string_view path) {
    if (ends_with(path, ".html")) return "text/html; charset=utf-8";
    if (ends_with(path, ".js") || ends_with(path, ".mjs")) return "text/javascript; charset=utf-8";
    if (ends_with(path, ".css")) return "text/css; charset=utf-8";
    if (ends_with(path, ".png")) return "image/png";
    if (ends_with(path, ".svg")) return "image/svg+xml";
    if (ends_with(path, ".json")) return "application/json";
    return "application/octet-stream";
}

std::string content_security_policy(std::string_view own_source, std::span<const std::string_view> script_digests) {
    std::string own = "'self'";
    // Adds the caller's source only when it differs from 'self', so that it is not listed twice:
    // "ketterly-app:" gives "'self' ketterly-app:".
    if (own_source != own) {
        own += ' ';
        own += own_source;
    }
    // Digests are added to the script sources alone and copied as given, so the caller must pass
    // them already quoted, as in 'sha256-…'.
    std::string scripts = own;
    for (std::string_view digest : script_digests) {
        scripts += ' ';
        scripts += digest;
    }
    return "default-src " + own + "; style-src " + own + " 'unsafe-inline'; img-src " + own +
           " data: blob:; connect-src " + own + "; script-src " + scripts;
}

std::optional<ServedFile> find_page_file(std::string_view request_path, std::string_view bridge) {
    // Cuts the query and fragment: "/?token=abc" becomes "/" and then "/index.html". With neither
    // present, find_first_of gives npos and the whole path stays.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    if (path.empty() || path == "/") path = "/index.html";
    if (path == kBridgePath) return ServedFile{bridge, media_type_for(path)};
    // Paths must equal an embedded name exactly. No file system is consulted, so "/../x" is just a
    // name that matches nothing.
    for (const WebAsset& asset : embedded_web_assets()) {
        if (path == asset.path)
            return ServedFile{std::string_view(reinterpret_cast<const char*>(asset.data), asset.size),
                              media_type_for(path)};
    }
    return std::nullopt;
}

// Both bridges give the page one global object, `ketterly`, with
//   invoke(name, args) -> Promise of the answer (an ArrayBuffer for bytes);
//     a failed command rejects with its message text;
//   listen(event, handler) -> a function that stops listening.
std::string_view window_bridge_script() {
    // Replies are either an ArrayBuffer, passed on as it is, or JSON text with ok and then value
    // or error; a thrown error rejects the promise. Handlers sit in a Set per event, so adding the
    // same function twice calls it once. Each handler runs in its own try block, so one that
    // throws does not keep the others from the event.
    return R"JS((() => {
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
)JS";
}

std::string_view http_bridge_script() {
    // The token comes from the page's own address. It goes in a header for commands but in the
    // query for events, because EventSource cannot set headers. That one connection opens at the
    // first listen, and each event name gets a single source listener, added together with its
    // handler set. A failed binary answer is decoded to text before it is thrown, so callers
    // receive a message there too.
    return R"JS((() => {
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
)JS";
}

}  // namespace ketterly::platform
