// Texts of the message box that more than one command shows, said once here.
#pragma once

namespace orvandel {

// A command that needs servers found an empty server list ("Start", "Update NewsGroups").
inline constexpr char kNoServersMessage[] = "No servers found.";

// A command that needs a completed (or stopped) scan while one runs ("Del. unresponsive
// servers", "Save result as html doc.").
inline constexpr char kCompleteSearchFirstMessage[] =
    "You have to complete a search session first.";

}  // namespace orvandel
