#include "ombrant/ombrant_commands.hpp"

#include <chrono>
#include <system_error>

#include "command/command_args.hpp"
#include "eb/fields.hpp"
#include "exchange/inbox.hpp"
#include "files/atomic_write.hpp"
#include "files/file_names.hpp"
#include "files/shared_folders.hpp"
#include "firings/fit_json.hpp"
#include "firings/loaded_trace_json.hpp"
#include "firings/page_trace_paths.hpp"
#include "firings/test_record.hpp"
#include "firings/validation_report_json.hpp"
#include "json/record.hpp"
#include "ombrant/ombrant_presence.hpp"
#include "ombrant/results_send.hpp"
#include "ombrant/value_offer.hpp"
#include "platform/platform.hpp"
#include "propellant/propellant_json.hpp"
#include "files/read_file.hpp"
#include "propellant_link/reply.hpp"
#include "propellant_link/reply_listing.hpp"
#include "propellant_link/suggestion.hpp"
#include "support/exchange_folders.hpp"

namespace ketterly {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOwnInbox = exchange::kOwnProgram;
constexpr std::string_view kOmbrantInbox = exchange::kPropellantProgram;

// Ombrant's inbox and Ketterly's sent folder.
Result<exchange::InboxTarget> suggestion_folders(const AppHandle& app) {
    auto shared = shared_folder(app);
    if (!shared) return std::move(shared).take_error();
    return exchange::InboxTarget{exchange::inbox_folder(*shared, kOmbrantInbox),
                                 exchange::inbox_sent_folder(*shared, kOwnInbox)};
}

// Read one argument into a record, answering the argument error on refusal.
template <class T>
Result<T> record_arg(const CommandCall& call, std::string_view key, Result<T> read) {
    if (!read) return fail(invalid_args_text(call.name, key, read.error()));
    return read;
}

// A value as the page and the sentences about replies name it: by its field
// in the registry.
std::optional<FieldName> registry_field_name(std::string_view key) {
    const FieldSpec* field = field_spec(key);
    if (!field) return std::nullopt;
    return FieldName{std::string(field->label), std::string(field->symbol)};
}

std::optional<std::string> refusal_for_newer(const OmbrantPresence& presence) {
    if (presence.newer) return presence.newer->sentence;
    return std::nullopt;
}

}  // namespace

CommandAnswer ombrant_presence_command(const CommandCall& call) {
    return CommandAnswer::value(write_ombrant_presence(read_ombrant_presence(call.app)));
}

CommandAnswer open_in_ombrant_command(const CommandCall& call) {
    const OmbrantPresence presence = read_ombrant_presence(call.app);
    if (auto newer = refusal_for_newer(presence)) return CommandAnswer::error(*newer);
    // The scheme is Ketterly's own constant; the record only has to confirm
    // that Ombrant registered that very scheme.
    if (!presence.record || presence.record->deep_link_scheme != "ombrant")
        return CommandAnswer::error("This version of Ombrant does not take links yet.");
    auto link = checked_ombrant_link(call.args.text("id"), call.args.text("field"));
    if (!link) return CommandAnswer::error(link.error());
    if (!call.app.platform)
        return CommandAnswer::error("Could not ask the system to open Ombrant: no desktop is available.");
    if (auto opened = call.app.platform->open_with_system(*link, "Ombrant"); !opened)
        return CommandAnswer::error(opened.error());
    return CommandAnswer::value(*link);
}

CommandAnswer push_to_ombrant_command(const CommandCall& call) {
    ValueOffer offer;
    auto target = record_arg(call, "propellant", read_suggestion_for(call.args.json("propellant")));
    if (!target) return CommandAnswer::error(target.error());
    offer.target = std::move(*target);
    // The arguments after `propellant` are read here, in the page's order,
    // so that a fault in `propellant` is named before one in a later argument.
    auto values_arg = read_command_arg(call.name, ArgSpec{"values", ArgKind::list}, call.payload);
    if (!values_arg) return CommandAnswer::error(values_arg.error());
    auto values = record_arg(call, "values", read_offered_values(std::get<Json>(*values_arg)));
    if (!values) return CommandAnswer::error(values.error());
    offer.values = std::move(*values);
    if (const Json& known = call.args.json("known"); !known.is_null()) {
        auto read = record_arg(call, "known", map_reader(read_f64)(known));
        if (!read) return CommandAnswer::error(read.error());
        offer.known = std::move(*read);
    }
    if (const Json& recipe = call.args.json("recipe"); !recipe.is_null()) {
        if (!recipe.is_object())
            return CommandAnswer::error(
                invalid_args_text(call.name, "recipe", invalid_type(recipe, "struct Propellant").message));
        auto read = record_arg(call, "recipe", read_propellant(recipe));
        if (!read) return CommandAnswer::error(read.error());
        offer.recipe = std::move(*read);
    }
    auto reason = read_command_arg(call.name, ArgSpec{"reason", ArgKind::text}, call.payload);
    if (!reason) return CommandAnswer::error(reason.error());
    offer.reason = std::get<std::string>(std::move(*reason));

    const OmbrantPresence presence = read_ombrant_presence(call.app);
    if (auto newer = refusal_for_newer(presence)) return CommandAnswer::error(*newer);
    if (!ombrant_accepts(presence, kAcceptsValueSuggestions))
        return CommandAnswer::error(
            "This version of Ombrant cannot receive values yet. Enter them in Ombrant yourself; the values stay here "
            "until you do.");
    auto folders = suggestion_folders(call.app);
    if (!folders) return CommandAnswer::error(folders.error());
    auto id = offer_values_to_ombrant(std::move(offer), *folders);
    if (!id) return CommandAnswer::error(id.error());
    return CommandAnswer::value(*id);
}

CommandAnswer send_results_to_ombrant_command(const CommandCall& call) {
    ResultsToSend results;
    results.design = call.args.motor();
    results.method = call.args.text("method");
    if (const Json& fit = call.args.json("fit"); !fit.is_null()) {
        auto read = record_arg(call, "fit", read_fit(fit));
        if (!read) return CommandAnswer::error(read.error());
        results.fit = std::move(*read);
    }
    if (const Json& reports = call.args.json("validation"); !reports.is_null()) {
        auto read = record_arg(call, "validation", read_validation_reports(reports));
        if (!read) return CommandAnswer::error(read.error());
        results.validations = std::move(*read);
    }
    auto traces = record_arg(call, "traces", read_loaded_traces(call.args.json("traces")));
    if (!traces) return CommandAnswer::error(traces.error());
    // The batch of each firing, which goes to Ombrant, is read from the
    // record beside its trace: only beside one the page may name.
    auto firings = traces_from_page(call.app, std::move(*traces));
    if (!firings) return CommandAnswer::error(firings.error());
    results.traces = std::move(*firings);

    const OmbrantPresence presence = read_ombrant_presence(call.app);
    if (auto newer = refusal_for_newer(presence)) return CommandAnswer::error(*newer);
    if (!ombrant_accepts(presence, kAcceptsResultSuggestions))
        return CommandAnswer::error(
            "This version of Ombrant cannot receive calibrations yet. Install Ombrant 0.66 or later and open it once; "
            "until then, enter the values on its Erosive Burning page.");
    auto folders = suggestion_folders(call.app);
    if (!folders) return CommandAnswer::error(folders.error());
    const LibraryListing listing = propellant_library_or_empty(call.app);
    auto id = send_results_to_ombrant(results, listing, *folders,
                                      [](const std::string& trace) { return load_firing(trace); });
    if (!id) return CommandAnswer::error(id.error());
    return CommandAnswer::value(*id);
}

CommandAnswer ombrant_replies_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    // A send cut short since the last look still gets its copy, so that its
    // reply is matched to it.
    if (auto folders = suggestion_folders(call.app))
        exchange::tidy_cut_short_sends(*folders, exchange::kSuggestionIdPrefix, fs::file_time_type::clock::now());
    // So does a reply a program ended while filing away, or the copy of one
    // it had filed.
    exchange::settle_own_inbox(*shared, std::chrono::system_clock::now());
    const ReplyListing listing = list_replies(exchange::inbox_folder(*shared, kOwnInbox),
                                              exchange::inbox_folder(*shared, kOmbrantInbox));
    return CommandAnswer::value(write_reply_listing(listing, registry_field_name));
}

Status archive_reply(const fs::path& own_inbox, std::string_view id, const std::optional<std::string>& reply_file,
                     const std::optional<std::string>& digest, const std::function<void()>& after_claim,
                     const std::function<void()>& after_reply_filed) {
    if (!has_suggestion_id_form(id)) return fail(std::string(id) + " is not a suggestion id.");
    const std::string reply_name = reply_file.value_or(exchange::item_file_name(id));
    // The name comes back from the page: it must name a file of the inbox itself.
    if (!is_plain_file_name(reply_name) || !has_extension(reply_name, "json") || reply_name.front() == '.')
        return fail(reply_name + " is not a reply file in " + own_inbox.string() + "; nothing was moved.");
    int moved = 0;

    std::error_code ec;
    if (!digest) {
        // Only what was shown is filed away: without a reply's digest the
        // user saw none, so one that came meanwhile waits to be seen.
        if (fs::symlink_status(own_inbox / reply_name, ec).type() != fs::file_type::not_found)
            return fail("Ombrant has answered " + suggestion_subject(own_inbox, id, registry_field_name) +
                        " meanwhile, so nothing was filed away. Look at its reply, then dismiss it.");
    } else if (auto claim = exchange::claim_inbox_file(own_inbox, reply_name); !claim) {
        return std::move(claim).take_error();
    } else if (*claim) {
        // The reply is taken out of Ombrant's reach before it is looked at, so
        // that what is checked is what is filed; one Ombrant writes meanwhile waits.
        const exchange::ClaimedFile claimed = std::move(**claim);
        if (after_claim) after_claim();
        const auto given_back = [&](std::string message) {
            exchange::give_back(claimed);
            return fail(std::move(message));
        };
        auto bytes = exchange::read_claimed_file(claimed);
        if (!bytes) return given_back("Could not file " + (own_inbox / reply_name).string() + ": " + bytes.error());
        // A file named apart from the suggestion is filed under the id only
        // when it is the reply to it: no other file of the inbox (a case
        // suggestion, a reply to another suggestion) is ever moved away under
        // this id.
        if (file_stem(reply_name) != id) {
            const auto reply = read_reply(*bytes);
            if (!reply || reply->id != id)
                return given_back(reply_name + " in " + own_inbox.string() + " is not the reply to " +
                                  std::string(id) +
                                  "; nothing was moved. List the replies again and dismiss the one shown.");
        }
        // Ombrant may have answered again since the page showed its reply,
        // even within the same second: that answer waits to be seen.
        if (reply_digest(*bytes) != *digest)
            return given_back("Ombrant changed its reply on " + suggestion_subject(own_inbox, id, registry_field_name) +
                              " while you were filing it away; nothing was moved. Look at its reply again.");
        if (auto into = exchange::file_into_done(own_inbox, claimed.path, exchange::item_file_name(id),
                                                 (own_inbox / reply_name).string());
            !into)
            return given_back(into.error());
        ++moved;
        if (after_reply_filed) after_reply_filed();
    }

    const fs::path sent = own_inbox / exchange::kInboxSent / exchange::item_file_name(id);
    const fs::file_type type = fs::symlink_status(sent, ec).type();
    if (type != fs::file_type::not_found) {
        if (type != fs::file_type::regular)
            return fail("Could not file " + sent.string() + ": it is not a regular file.");
        if (auto into = exchange::file_into_done(own_inbox, sent, exchange::filed_sent_copy_name(id)); !into)
            return std::move(into).take_error();
        ++moved;
    }
    if (moved == 0)
        return fail("There was nothing to file away for " + std::string(id) + ": neither its reply nor its sent copy "
                    "is in " + own_inbox.string() + " any more. It may have been filed away already.");
    return {};
}

CommandAnswer archive_reply_command(const CommandCall& call) {
    auto shared = shared_folder(call.app);
    if (!shared) return CommandAnswer::error(shared.error());
    if (auto filed = archive_reply(exchange::inbox_folder(*shared, kOwnInbox), call.args.text("id"),
                                   call.args.text_or_null("file"), call.args.text_or_null("digest"));
        !filed)
        return CommandAnswer::error(filed.error());
    return CommandAnswer::value(nullptr);
}

}  // namespace ketterly
