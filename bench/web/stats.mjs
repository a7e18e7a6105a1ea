// The q-th quantile of the values, interpolated linearly between the two nearest ranks.
export function quantile(values, q) {
    const sorted = [...values].sort((a, b) => a - b);
    const position = q * (sorted.length - 1);
    const below = Math.floor(position);
    const above = Math.min(below + 1, sorted.length - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - below);
}
