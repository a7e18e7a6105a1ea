#pragma once

#include "conversions.h"

#include <cstdint>

class Controls;

// The main form: the search over the range typed into the start and end fields, and the
// handlers of the window. It reaches the window only through Controls.
class Torvane {
public:
    static constexpr int StartField = 0;
    static constexpr int EndField = 1;
    static constexpr int TotalField = 2;
    static constexpr std::int16_t CalculateButton = 0;
    static constexpr std::int16_t ClearButton = 1;

    explicit Torvane(Controls &controls);

    void Form_Load();
    void Command1_Click(std::int16_t index);

    void ReadBounds();
    void Calculate();
    void ClearAll();

    BoundValue LowBound = 0;
    BoundValue HighBound = 0;
    std::int16_t FoundCount = 0;

private:
    Controls &controls_;
};
