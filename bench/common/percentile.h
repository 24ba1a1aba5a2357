#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace sf::bench {

/// The value a fraction `q` of the way through `values` (sorted here), e.g. 0.5 for the median.
inline double Percentile(std::vector<double>& values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace sf::bench
