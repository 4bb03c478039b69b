/*
 * Runs the program as a GTK application whose one window holds a WebKit view, with the page's
 * files served from memory under a private scheme. run_desktop prepares the context, handle and
 * router and enters the main loop, where the first command line creates the window and later ones
 * are handled by the running program. A request goes from on_page_message through the router, and
 * its answer returns by on_main to be sent as the reply. The callbacks share one Desktop object
 * through their user data. Once the loop ends, waiting dialogs and running studies are cancelled
 * before the router is destroyed.
 */
#include "shells/gtk/desktop.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shells/gtk/window_icons.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "page/web_assets.hpp"
#include "platform/platform.hpp"
#include "router/router.hpp"
#include "startup/startup.hpp"
#include "startup/warm_up.hpp"
#include "update/update_commands.hpp"

namespace ketterly::platform {

namespace fs = std::filesystem;

namespace {

// Used to register the file handler and to decide in on_navigation which addresses the view may go
// to.
constexpr const char* kPageScheme = "ketterly-app";
// Must begin with kPageScheme, or the view would load an address that serve_page_file is not
// registered for.
constexpr const char* kPageOrigin = "ketterly-app://main";
// The signal's detail and the registered handler both use this name; if they differed, messages
// from the page would reach no callback.
constexpr const char* kMessageHandler = "ketterly";

// Runs `work` on the main thread: at once when called there, else queued.
void on_main(std::function<void()> work) {
    // The callable is on the heap because queued work can run after on_main has returned. GLib
    // calls the last function to delete it, also when the work ran at once.
    auto* task = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Ends the source after one run; otherwise the loop would call the work again and
            // again.
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

struct Desktop;

// The dialog methods block the calling thread until there is an answer, so they are meant for
// threads other than the main one. The platform is a member of the Desktop it refers to, so the
// reference stays valid for its whole life.
class GtkPlatform final : public Platform {
public:
    explicit GtkPlatform(Desktop& desktop) : desktop_(desktop) {}
    Result<DialogAnswer> ask_open_path(const OpenDialog& dialog) override;
    Result<DialogAnswer> ask_save_path(const SaveDialog& dialog) override;
    Result<DialogAnswers> ask_open_paths(const OpenDialog& dialog) override;
    Status open_with_system(const std::string& target, const std::string& what) override {
        return gio_open(target, what);
    }
    Status open_folder(const fs::path& folder, const std::string& what) override {
        return gio_open(folder.string(), what);
    }
    bool link_handler_registered() override {
        // If the program's own path is unknown there is nothing to compare with, and the answer is
        // false.
        auto own = own_program_path();
        return own && gio_link_handler_is(*own);
    }
    void quit(int exit_code) override;
    void restart() override;

    // Once the event loop has ended no dialog can answer: every dialog still
    // open, and every one asked for from now on, counts as cancelled, so that
    // the commands waiting on them finish and the program can end.
    void cancel_dialogs();

private:
    // One dialog's answer, given once: by the user, or by cancel_dialogs.
    struct DialogWait {
        std::promise<DialogAnswers> promise;
        std::atomic<bool> settled{false};
        void settle(DialogAnswers answer) {
            // The response handler and cancel_dialogs can both come to settle one wait. The
            // exchange lets only the first through, because setting a promise twice throws.
            if (!settled.exchange(true)) promise.set_value(std::move(answer));
        }
    };

    Result<DialogAnswers> ask(GtkFileChooserAction action, const std::string& title,
                              const std::vector<FileFilter>& filters, const std::optional<fs::path>& folder,
                              const std::string& file_name, bool multiple);
    Desktop& desktop_;
    // Guards dialogs_closed_ and open_dialogs_, which the asking threads and cancel_dialogs both
    // use.
    std::mutex dialogs_mutex_;
    bool dialogs_closed_ = false;
    // Shared ownership, since the asking thread, the queued task and the response handler also
    // hold the wait and may finish with it in different orders.
    std::vector<std::shared_ptr<DialogWait>> open_dialogs_;
};

// Everything one run of the program needs. It lives on run_desktop's stack and the callbacks keep
// its address, so it must stay in place until the loop has ended and the router is gone. The
// widget pointers are for the main thread only.
struct Desktop {
    AppState state;
    GtkApplication* application = nullptr;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    // Atomic because emit may read it on another thread while the main thread sets it after
    // loading and clears it when the window is destroyed.
    std::atomic<bool> page_ready{false};
    GtkPlatform platform{*this};
    AppHandle handle;
    std::unique_ptr<Router> router;
    // Tells the first command line, which creates the window, from those of later starts.
    bool started = false;
    int exit_code = 0;
    // Only a mark for run_desktop, which starts the new program after the loop has ended.
    bool restart = false;
    std::vector<std::string> arguments;
    // Set only when KETTERLY_SMOKE_DIR is not empty; having a value is what switches the smoke
    // test on.
    std::optional<fs::path> smoke_folder;
    ShellContext context;

    // Success means only that the script was handed over, since its result is not collected.
    // on_delete relies on the failure to let the window close when there is no page to ask.
    Status emit(std::string_view event, const Json& payload) {
        if (!page_ready) return fail("The page is not open.");
        // Name and payload are written as JSON so that quotes and line breaks are escaped. An
        // event "x" with an empty Json gives window.__ketterlyEmit &&
        // window.__ketterlyEmit("x",null); and the && makes it do nothing while the page has not
        // defined the function.
        std::string script = "window.__ketterlyEmit && window.__ketterlyEmit(" + to_compact(Json(std::string(event))) +
                             "," + to_compact(payload) + ");";
        on_main([this, script = std::move(script)] {
            // The window may have been destroyed after page_ready was checked and before this task
            // runs; view is null then.
            if (view)
                webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr);
        });
        return {};
    }

    void show_main_window() {
        on_main([this] {
            if (!window) return;
            // A window that is minimised, hidden or behind others has to come to the front, so all
            // three steps are taken.
            gtk_window_deiconify(GTK_WINDOW(window));
            gtk_widget_show(window);
            gtk_window_present(GTK_WINDOW(window));
        });
    }

    void quit(int code) {
        on_main([this, code] {
            // Stored before the loop is told to end, because run_desktop reads it after
            // g_application_run returns.
            exit_code = code;
            g_application_quit(G_APPLICATION(application));
        });
    }
};

// Shows the chooser on the main thread while the calling thread waits for the answer. An empty
// list means that the user cancelled or that dialogs are closed; an error is returned only when
// the caller is on the main thread.
Result<DialogAnswers> GtkPlatform::ask(GtkFileChooserAction action, const std::string& title,
                                       const std::vector<FileFilter>& filters, const std::optional<fs::path>& folder,
                                       const std::string& file_name, bool multiple) {
    if (g_main_context_is_owner(g_main_context_default()))
        return fail("A file dialog was asked for on the window's own thread, where it would wait for itself.");
    auto answer = std::make_shared<DialogWait>();
    auto answered = answer->promise.get_future();
    {
        // The check and the insertion share one lock. cancel_dialogs therefore either finds this
        // wait in the list or has already set the flag, and no wait can slip in between and stay
        // unanswered.
        std::lock_guard lock(dialogs_mutex_);
        if (dialogs_closed_) return DialogAnswers{};
        open_dialogs_.push_back(answer);
    }
    // Captured by value, because a cancelled ask can return, and its caller's strings disappear,
    // before the task has run.
    on_main([this, answer, action, title, filters, folder, file_name, multiple] {
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            title.c_str(), desktop_.window ? GTK_WINDOW(desktop_.window) : nullptr, action, nullptr, nullptr);
        GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
        for (const auto& filter : filters) {
            GtkFileFilter* f = gtk_file_filter_new();
            gtk_file_filter_set_name(f, filter.name.c_str());
            // A filter without extensions shows every file.
            if (filter.extensions.empty()) gtk_file_filter_add_pattern(f, "*");
            for (const auto& ext : filter.extensions) {
                // Patterns match letter case exactly; file names come in both.
                std::string lower = "*.", upper = "*.";
                for (char c : ext) {
                    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                gtk_file_filter_add_pattern(f, lower.c_str());
                // The extension "eng" gives *.eng and *.ENG, while "7" gives the same pattern
                // twice and is added once.
                if (upper != lower) gtk_file_filter_add_pattern(f, upper.c_str());
            }
            gtk_file_chooser_add_filter(as_chooser, f);
        }
        if (folder) gtk_file_chooser_set_current_folder(as_chooser, folder->c_str());
        if (multiple && action == GTK_FILE_CHOOSER_ACTION_OPEN) gtk_file_chooser_set_select_multiple(as_chooser, TRUE);
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            // GTK asks the user before it accepts the name of an existing file, so a returned path
            // may exist already.
            gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
            if (!file_name.empty()) gtk_file_chooser_set_current_name(as_chooser, file_name.c_str());
        }
        // Signal data is a raw pointer, so the shared_ptr itself goes on the heap. The response
        // handler deletes it and also releases the chooser, which has to stay alive until then.
        auto* pending = new std::shared_ptr<DialogWait>(answer);
        g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                             auto* promise = static_cast<std::shared_ptr<DialogWait>*>(data);
                             DialogAnswers chosen;
                             // Any other response leaves the list empty, which callers read as
                             // cancelled.
                             if (response == GTK_RESPONSE_ACCEPT) {
                                 // Items that are no local file have no file name and are left out.
                                 GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                                 for (GSList* n = names; n != nullptr; n = n->next)
                                     if (n->data) chosen.emplace_back(static_cast<const char*>(n->data));
                                 // The list and its strings belong to the caller; the paths have
                                 // copied the text by now.
                                 g_slist_free_full(names, g_free);
                             }
                             (*promise)->settle(std::move(chosen));
                             delete promise;
                             g_object_unref(dialog);
                         }),
                         pending);
        // Returns at once; the answer arrives later through the response signal, for which the
        // main loop must be running.
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    });
    // Waits without the mutex, because cancel_dialogs needs it to settle this very wait. The lock
    // is taken afterwards just to remove the entry.
    DialogAnswers chosen = answered.get();
    std::lock_guard lock(dialogs_mutex_);
    std::erase(open_dialogs_, answer);
    return chosen;
}

// Settling wakes the asking threads, but they need the same mutex to erase their entries, so the
// list does not change under this loop. The flag stays set, and later calls to ask return an empty
// answer without queuing a chooser.
void GtkPlatform::cancel_dialogs() {
    std::lock_guard lock(dialogs_mutex_);
    dialogs_closed_ = true;
    for (const auto& wait : open_dialogs_) wait->settle({});
}

namespace {
// Narrows a list to a single answer: an error is passed on, an empty list becomes an empty answer,
// and from several paths the first is taken.
Result<DialogAnswer> first_of(Result<DialogAnswers> chosen) {
    if (!chosen) return std::move(chosen).take_error();
    if (chosen->empty()) return DialogAnswer{};
    return DialogAnswer{chosen->front()};
}
}  // namespace

Result<DialogAnswer> GtkPlatform::ask_open_path(const OpenDialog& d) {
    return first_of(ask(GTK_FILE_CHOOSER_ACTION_OPEN, d.title, d.filters, d.folder, "", false));
}

Result<DialogAnswers> GtkPlatform::ask_open_paths(const OpenDialog& d) {
    return ask(GTK_FILE_CHOOSER_ACTION_OPEN, d.title, d.filters, d.folder, "", d.multiple);
}

Result<DialogAnswer> GtkPlatform::ask_save_path(const SaveDialog& d) {
    return first_of(ask(GTK_FILE_CHOOSER_ACTION_SAVE, d.title, d.filters, d.folder, d.file_name, false));
}

// Defined down here because it needs Desktop's members, and Desktop is only declared ahead of the
// class.
void GtkPlatform::quit(int exit_code) { desktop_.quit(exit_code); }

void GtkPlatform::restart() {
    on_main([this] {
        // The mark is set before the loop is ended, so run_desktop finds it when g_application_run
        // returns.
        desktop_.restart = true;
        g_application_quit(G_APPLICATION(desktop_.application));
    });
}

// ---- the page's files ------------------------------------------------------

void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
    const auto* desktop = static_cast<const Desktop*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A request without a path is looked up as "/".
    auto file = find_page_file(path ? path : "/", window_bridge_script());
    if (!file) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "There is no page file %s.", path);
        // A request has to be finished on this path too, or the page would go on waiting for the
        // file.
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The bytes live as long as the program; the stream only borrows them.
    GInputStream* stream = g_memory_input_stream_new_from_data(file->bytes.data(),
                                                               static_cast<gssize>(file->bytes.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->bytes.size()));
    // The scheme response takes the bare type; a charset parameter would make
    // it unrecognised and scripts refused under nosniff.
    const std::string bare_type = file->media_type.substr(0, file->media_type.find(';'));
    // "text/html; charset=utf-8" has been cut to "text/html"; a type without a semicolon stays
    // whole, because find then gives npos.
    webkit_uri_scheme_response_set_content_type(response, bare_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", desktop->context.policy.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // Given headers replace the response's own, the type among them.
    soup_message_headers_set_content_type(headers, bare_type.c_str(), nullptr);
    // The response takes over the headers, so they are not released here, unlike the response and
    // the stream.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// ---- commands from the page ------------------------------------------------

void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, CommandAnswer answer) {
    JSCValue* value = nullptr;
    // The page gets one of three shapes: raw bytes as an ArrayBuffer, a JSON answer as text with
    // ok true and a value, or a failure as text with ok false and an error.
    if (const Bytes* bytes = answer.raw()) {
        // The buffer outlives the answer, so it gets its own copy, which g_free releases together
        // with the buffer. At least one byte is allocated because g_malloc(0) returns null.
        void* copy = g_malloc(bytes->empty() ? 1 : bytes->size());
        if (!bytes->empty()) std::memcpy(copy, bytes->data(), bytes->size());
        value = jsc_value_new_array_buffer(context, copy, bytes->size(), g_free, copy);
    } else if (answer.ok()) {
        // The answer's own text goes inside the envelope as it stands.
        const std::string envelope = "{\"ok\":true,\"value\":" + answer.take_json_text() + "}";
        // An answer whose text is 3 arrives as {"ok":true,"value":3}; the text must therefore be
        // valid JSON already.
        value = jsc_value_new_string(context, envelope.c_str());
    } else {
        // Written by the JSON writer and not joined by hand, because an error text is plain text
        // and may hold characters that need escaping.
        OrderedJson envelope = OrderedJson::object();
        envelope["ok"] = false;
        envelope["error"] = answer.error_text();
        value = jsc_value_new_string(context, to_compact(envelope).c_str());
    }
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// Reads one request from the page, passes it to the router and returns without waiting for the
// answer. TRUE tells WebKit that the reply is taken care of here, even if it comes later. `finish`
// has to run once for each message, since it sends the reply and drops both references taken here.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) {
    auto* desktop = static_cast<Desktop*>(data);
    gchar* text = jsc_value_to_string(message);
    auto parsed = parse_json(text ? text : "");
    g_free(text);
    // The context and the reply are used after this handler has returned, so each needs a
    // reference of its own.
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    const auto finish = [reply, context](CommandAnswer answer) {
        send_reply(reply, context, std::move(answer));
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    };
    // The order matters: each test relies on those before it, so the name is looked up only in a
    // parsed object that contains it. An unreadable request still gets an error reply, so the page
    // is not left waiting.
    if (!parsed || !parsed->is_object() || !parsed->contains("name") || !(*parsed)["name"].is_string()) {
        finish(CommandAnswer::error("The page sent a request the program cannot read."));
        return TRUE;
    }
    // Without "args" the command gets an empty object, so a missing argument is reported by its
    // key.
    CommandRequest request{(*parsed)["name"].get<std::string>(),
                           parsed->contains("args") ? (*parsed)["args"] : Json::object()};
    // The answer may arrive on one of the router's threads, while the reply and the JavaScript
    // value have to be handled on the main thread.
    desktop->router->invoke(std::move(request), [finish](CommandAnswer answer) {
        // Held by pointer: moving the answer's variant into the capture trips
        // a false maybe-uninitialized warning in g++ 12.
        auto held = std::make_shared<CommandAnswer>(std::move(answer));
        on_main([finish, held]() { finish(std::move(*held)); });
    });
    return TRUE;
}

// ---- the window --------------------------------------------------------------

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* desktop = static_cast<Desktop*>(data);
    // FALSE lets GTK go on and destroy the window; TRUE keeps it open. With unsaved changes but a
    // page that has not loaded yet, emit fails and the window closes.
    if (!desktop->state.unsaved_changes) return FALSE;
    // Held back only when the page could be told; otherwise the close goes on.
    return desktop->emit(kEventCloseRequested, Json()).ok() ? TRUE : FALSE;
}

// FALSE leaves the decision to WebKit, TRUE says that it was made here. Types of decision other
// than navigation and new windows are left to WebKit.
gboolean on_navigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The page never leaves its own files.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
        g_str_has_prefix(uri, (std::string(kPageScheme) + ":").c_str()))
        return FALSE;
    // Reached for other schemes, for a request without an address, and for every new window, even
    // one for the page's own files. The prefix is compared with its colon, so a longer scheme such
    // as ketterly-app2: is refused as well.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The program's icon at every size it has, for the window and its dialogs;
// the window manager picks the size it shows.
GList* load_window_icons() {
    // The caller owns the list and a reference to each image in it; null is GLib's empty list.
    GList* icons = nullptr;
    for (const WindowIcon& icon : window_icons()) {
        GInputStream* stream = g_memory_input_stream_new_from_data(icon.png, static_cast<gssize>(icon.bytes), nullptr);
        // An image that cannot be decoded is left out, and the window gets the remaining sizes.
        if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr))
            icons = g_list_append(icons, pixbuf);
        g_object_unref(stream);
    }
    return icons;
}

// The smoke test: the sizes of the icon the window manager was given, as
// "16x16 32x32 …", read back from the window's _NET_WM_ICON property.
void smoke_icon_record(GtkWidget* window, const fs::path& folder) {
    // The file is created before the property is read, so it stays empty when the window has no
    // icon to report.
    std::ofstream out(folder / "icon.txt");
    GdkWindow* own = window ? gtk_widget_get_window(window) : nullptr;
    GdkAtom type{};
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (!own || !gdk_property_get(own, gdk_atom_intern_static_string("_NET_WM_ICON"), GDK_NONE, 0, G_MAXLONG, FALSE,
                                  &type, &format, &length, &data))
        return;
    // 32-bit items come as longs: width, height, then width × height pixels, for each size.
    const auto* items = reinterpret_cast<const long*>(data);
    // GDK gives the length in bytes. With 8-byte longs, a single 16x16 icon takes 2 + 256 = 258
    // items, or 2064 bytes. Any other format counts as no items.
    const std::size_t count = format == 32 ? static_cast<std::size_t>(length) / sizeof(long) : 0;
    // Each step jumps over one header and its pixels: after a 16x16 icon `at` is 258, and after a
    // 32x32 one behind it 258 + 2 + 1024 = 1284. Two items must be left for another header.
    for (std::size_t at = 0; at + 2 <= count;) {
        const auto width = static_cast<std::size_t>(items[at]), height = static_cast<std::size_t>(items[at + 1]);
        out << (at ? " " : "") << width << "x" << height;
        at += 2 + width * height;
    }
    g_free(data);
}

// The last step of the smoke test: it stores the picture and ends the program, with exit code 0 if
// there was a picture and 1 if not.
void smoke_snapshot_done(GObject* view, GAsyncResult* result, gpointer data) {
    auto* desktop = static_cast<Desktop*>(data);
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (surface) {
        cairo_surface_write_to_png(surface, (*desktop->smoke_folder / "window.png").c_str());
        cairo_surface_destroy(surface);
    }
    desktop->quit(surface ? 0 : 1);
}

// Writes the command's result or its error to bridge.txt. The picture is asked for in both cases,
// so a failed command does not leave the program running.
void smoke_bridge_done(GObject* view, GAsyncResult* result, gpointer data) {
    auto* desktop = static_cast<Desktop*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    std::ofstream out(*desktop->smoke_folder / "bridge.txt");
    if (value) {
        gchar* text = jsc_value_to_string(value);
        out << text;
        g_free(text);
        g_object_unref(value);
    } else {
        out << "error: " << (error ? error->message : "unknown");
        g_clear_error(&error);
    }
    // Closed here so that the text is written out before the next step, which ends the program.
    out.close();
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 nullptr, smoke_snapshot_done, desktop);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* desktop = static_cast<Desktop*>(data);
    if (event != WEBKIT_LOAD_FINISHED) return;
    // From here on emit accepts events, and on_delete can hold the window open.
    desktop->page_ready = true;
    // The desktop smoke test: the window's icon, one command through the bridge, then a picture.
    if (desktop->smoke_folder) smoke_icon_record(desktop->window, *desktop->smoke_folder);
    // Starts a chain of asynchronous calls in which each callback begins the next step: the
    // command, then smoke_bridge_done, the snapshot, smoke_snapshot_done and the quit.
    if (desktop->smoke_folder)
        webkit_web_view_call_async_javascript_function(view, "return await window.ketterly.invoke('app_version');", -1,
                                                       nullptr, nullptr, nullptr, nullptr, smoke_bridge_done, desktop);
}

// Makes one attempt at the window, called through the steps given to create_main_window. Without a
// data folder WebKit uses its default places. The window and view are stored in `desktop` only
// after both exist, so a failed attempt leaves no pointer behind.
Status create_window(Desktop& desktop, const std::optional<fs::path>& data_folder) {
    WebKitWebsiteDataManager* manager =
        data_folder ? webkit_website_data_manager_new("base-data-directory", (*data_folder / "data").c_str(),
                                                      "base-cache-directory", (*data_folder / "cache").c_str(), nullptr)
                    : nullptr;
    WebKitWebContext* context = manager ? webkit_web_context_new_with_website_data_manager(manager)
                                        : webkit_web_context_new();
    // The context holds its own reference to the manager.
    if (manager) g_object_unref(manager);
    if (!context) return fail("The web view's context could not be created.");
    // Has to come before the load at the end, which asks for an address of this scheme.
    webkit_web_context_register_uri_scheme(context, kPageScheme, serve_page_file, &desktop, nullptr);
    // Gives the page the features that WebKit keeps for secure origins.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          kPageScheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Connected before the handler is registered, so that no message can arrive without a
    // listener.
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                     G_CALLBACK(on_page_message), &desktop);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);

    // Built with g_object_new because both the context and the content manager can be set only at
    // construction.
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, nullptr));
    g_object_unref(context);
    g_object_unref(content);
    if (!view) return fail("The web view could not be created.");

    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    // Only the presence of the variable counts; an empty value switches the tools on too.
    webkit_settings_set_enable_developer_extras(settings, g_getenv("KETTERLY_DEVTOOLS") != nullptr);
    // The smoke test reads the page's console from standard output.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, desktop.smoke_folder.has_value());
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_navigation), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &desktop);

    GtkWidget* window = gtk_application_window_new(desktop.application);
    if (!window) return fail("The main window could not be created.");
    gtk_window_set_title(GTK_WINDOW(window), "Ketterly - Motor Core Design");
    GList* icons = load_window_icons();
    // The window's own list and the default list for other windows each take references, so the
    // local list can be freed afterwards.
    gtk_window_set_icon_list(GTK_WINDOW(window), icons);
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
    gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
    GdkGeometry limits{};
    limits.min_width = 1024;
    limits.min_height = 680;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &desktop);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* d = static_cast<Desktop*>(data);
                         // GTK is freeing the widgets, so the pointers are cleared: tasks queued
                         // by emit or show_main_window then do nothing, and a file dialog opens
                         // without a parent.
                         d->page_ready = false;
                         d->window = nullptr;
                         d->view = nullptr;
                     }),
                     &desktop);

    // Set before the load starts, because on_load_changed reads the window for the icon record.
    desktop.window = window;
    desktop.view = WEBKIT_WEB_VIEW(view);
    webkit_web_view_load_uri(desktop.view, (kPageOrigin + desktop.context.page).c_str());
    gtk_widget_show_all(window);
    return {};
}

// The application cannot be built: the first line says so, the second why.
int startup_failure(const std::string& reason) {
    // The same code 101 is used for each start that fails here, whether in the context, the
    // display, the application or the window.
    std::cerr << "error while running Ketterly\n" << reason << "\n";
    return 101;
}

Status open_display() {
    GError* error = nullptr;
    // GTK is given no arguments, so the program's own reach g_application_run untouched.
    if (gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) return {};
    std::string reason = error && error->message ? error->message : "No display could be opened.";
    // The message has been copied into `reason` by now, so the error can be freed.
    g_clear_error(&error);
    return fail(reason);
}

// Gives the arguments of the start that sent them, which for a later start are not those of this
// process. GLib hands over a copy, freed here once the strings are taken.
std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
    gint argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> arguments(argv, argv + argc);
    g_strfreev(argv);
    return arguments;
}

// GApplication passes the command lines of later starts to the instance already running, so this
// is called once per start. Only the first call creates a window; the others pass on their
// arguments and bring that window forward.
int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto* desktop = static_cast<Desktop*>(data);
    const auto arguments = arguments_of(command_line);
    if (desktop->started) {
        on_second_start(desktop->handle, arguments, [desktop] { desktop->show_main_window(); });
        return 0;
    }
    desktop->started = true;
    // Stored before the window exists, so the link is already there when the page can first ask
    // for it.
    take_start_link(desktop->state, arguments);
    // The waiting step turns milliseconds into the microseconds that g_usleep expects: 250 becomes
    // 250000. It blocks the main thread, which has no finished window to serve yet.
    WindowAttempts steps{
        [desktop](int, const std::optional<fs::path>& folder) { return create_window(*desktop, folder); },
        [](std::chrono::milliseconds wait) { g_usleep(static_cast<gulong>(wait.count()) * 1000); },
        [] { return data_folder(); },
    };
    if (auto created = create_main_window(steps); !created) {
        std::cerr << "Failed to setup app: " << created.error() << "\n";
        // run_desktop prefers this code to the status of the main loop.
        desktop->exit_code = 101;
        g_application_quit(G_APPLICATION(desktop->application));
        return 101;
    }
    finish_startup(desktop->handle);
    return 0;
}

}  // namespace

int run_desktop(int argc, char** argv) {
    Desktop desktop;
    desktop.arguments.assign(argv, argv + argc);
    // An empty variable counts as not set.
    if (const char* smoke = g_getenv("KETTERLY_SMOKE_DIR"); smoke && *smoke) desktop.smoke_folder = fs::path(smoke);

    // The context is built on a thread of its own before the application, as
    // the shell's own start-up does; a failure ends the program here.
    auto context = build_shell_context_on_own_thread(std::string(kPageScheme) + ":");
    if (!context) {
        std::cerr << context.error() << "\n";
        return 101;
    }
    desktop.context = std::move(*context);
    // GTK ends the process itself when it finds no display; asked first, it
    // says why, and the program ends as any other start-up failure does.
    if (auto display = open_display(); !display) return startup_failure(display.error());

    // The handle is filled in completely, updater included, before the router is built from it, so
    // the first command already finds every part.
    desktop.handle.state = &desktop.state;
    desktop.handle.emit = [&desktop](std::string_view event, const Json& payload) {
        return desktop.emit(event, payload);
    };
    desktop.handle.platform = &desktop.platform;
    desktop.handle.documents_folder = documents_folder;
    update::install_updater(desktop.handle);
    desktop.router = std::make_unique<Router>(desktop.handle);
    // While the window and its page start, on the pool: the first Simulate is then warm.
    start_warm_up(*desktop.router);

    // With this flag each start arrives as a "command-line" signal, so one handler sees both the
    // first start and later ones.
    desktop.application = gtk_application_new(kAppId, G_APPLICATION_HANDLES_COMMAND_LINE);
    if (!desktop.application) return startup_failure("The application could not be created.");
    g_signal_connect(desktop.application, "command-line", G_CALLBACK(on_command_line), &desktop);
    const int status = g_application_run(G_APPLICATION(desktop.application), argc, argv);
    g_object_unref(desktop.application);
    // Commands still in flight finish before the router goes; none of them
    // may be left waiting on a dialog that the ended loop will never show,
    // and the studies running stop as on Stop rather than run to their end.
    desktop.platform.cancel_dialogs();
    desktop.state.studies.cancel_all();
    desktop.router.reset();
    // The new program starts only after the router and its commands are gone, with the arguments
    // saved at the beginning.
    if (desktop.restart) restart_program(desktop.arguments);
    // A code given to quit wins: quit(3) ends with 3, and with quit(0) the status of the main loop
    // is returned.
    return desktop.exit_code != 0 ? desktop.exit_code : status;
}

}  // namespace ketterly::platform
