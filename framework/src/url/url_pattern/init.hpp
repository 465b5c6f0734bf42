#pragma once
// Fills a URLPatternInit from its base URL and canonicalizes it (for matching) or keeps it as
// pattern text (for building a pattern).
#include "fw/url_pattern.hpp"

namespace fw::url_pattern_detail {

enum class InitType { pattern, url };

// `defaults` supplies the starting value of each component. Throws PatternError.
UrlPatternInit process_init(const UrlPatternInit& init, InitType type,
                            const UrlPatternInit& defaults);

}  // namespace fw::url_pattern_detail
