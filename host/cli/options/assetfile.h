#pragma once
// The per-asset file (`quorv export --asset FILE.json`, or NAME.quorv.json beside a scene of a
// batch): the options that belong to one scene, written down once instead of on every command
// line. Its fields are the option table's rows marked per_asset, named by their long form
// without the dashes ("units" for --units), and each takes what the flag takes:
//
//   a switch     true (false: as if not given)
//   one value    a string, or a number (written as JSON writes it)
//   a repeatable option (--clip, --mesh)  one value or an array of them, in order
//   several values ("START END")          an array of that many
//
// A value named FILE or CHARACTER is a path, taken relative to the asset file's folder.
// Besides the rows: "version" (1; required) and "clips", the clips with a file stem each
// ([{"clip": WORD, "stem": STEM}], WORD any --clip word, STEM the animation file's name in
// the output's folder, without its extension). docs/json-reports.md has the schema.
#include "host/cli/options/settings.h"

#include <set>
#include <string>

// The version of the asset file this program reads.
inline constexpr int asset_file_version = 1;

// The file a batch takes for `scene` when it exists: NAME.quorv.json beside it, NAME being
// the scene's file name without its extension.
std::string companion_asset_file(const std::string& scene);

// Sets what `file` holds into `settings`, but no option of `given` (the long names the
// command line gave, which override the file's). Each field's value goes through its row's
// setter, so a bad value has the flag's message, after "FILE: ". Notes what came from where
// in settings.asset_notes. Throws CommandError(exit_usage) for a file that cannot be read, is
// not JSON, has an unknown version or an unknown field (with "did you mean").
void apply_asset_file(const std::string& file, const std::set<std::string>& given, Settings& settings);
