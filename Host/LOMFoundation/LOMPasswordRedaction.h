// LOMPasswordRedaction.h - removes the passwords of URLs from texts that are shown, stored or sent.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Export.h"

namespace neb {

/// Returns the text with `<redacted>` in place of each password. Everything else is preserved byte
/// for byte. Thread-safe; the time is linear in the size of the text.
///
///     https://ann:secret@host/x.git            ->  https://ann:<redacted>@host/x.git
///     https://ghp_0123456789abcdefghij@host/x  ->  https://<redacted>@host/x
///
/// - A user name of 20 or more characters is redacted, too, because it is an access token.
/// - The slashes of the URL of a server may be mistyped, and a colon or "@" may be encoded:
///   `https:/ann:secret@host`, `https://ann:secret%40host`.
/// - A password with a space or slash, which is not valid in a URL, is redacted up to the last "@"
///   of the line.
/// - So are passwords before a host name in messages of git and ssh:
///   `unable to look up ann:secret@host`, `ann:secret@host: Permission denied (…)`.
[[nodiscard]] NEB_EXPORT std::string textWithoutPasswords(std::string_view text);

}  // namespace neb
