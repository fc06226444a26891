// LOMPasswordRedaction.h - texts that are shown, kept or sent on, without the passwords that URLs
// hold.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Export.h"

namespace neb {

/// The text with `<redacted>` in place of each password:
///
///     https://ann:secret@host/x.git    ->  https://ann:<redacted>@host/x.git
///     https://ghp_0123456789abcdefghij@host/x  ->  https://<redacted>@host/x
///
/// A name without a password, or beside a word such as "x-oauth-basic", stays when it is shorter
/// than 20 characters; a longer one is a token, which is a password by itself. A password with a
/// blank or a slash in it, which belongs into no URL, is found too: all up to the last "@" of the
/// line goes. So does what stands where git and ssh write a host's name, all that they were given
/// of it: `unable to look up ann:secret@host`, `ann:secret@host: Permission denied (…)`. All else
/// stays to the byte. From any thread; the time is linear.
[[nodiscard]] NEB_EXPORT std::string textWithoutPasswords(std::string_view text);

}  // namespace neb
