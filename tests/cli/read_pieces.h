// SPDX-License-Identifier: MIT
// Input for the reader tests that arrives in small pieces, so that characters
// and records straddle the reads.
#pragma once

#include "cli/text_decoding.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace skarvel::cli::test {

// Serves `text` at most `piece` bytes per read.
inline ReadFn ReadPieces(std::string text, std::size_t piece) {
    return [text = std::move(text), piece, offset = std::size_t{0}](char* buffer,
                                                                    std::size_t capacity) mutable {
        const std::size_t n = std::min({piece, capacity, text.size() - offset});
        std::copy_n(text.data() + offset, n, buffer);
        offset += n;
        return n;
    };
}

} // namespace skarvel::cli::test
