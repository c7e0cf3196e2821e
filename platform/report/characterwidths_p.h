#pragma once

#include <QFont>
#include <QString>
#include <array>

namespace report {

// The advances of a font's Latin-1 characters, in millimetres, to tell
// without measuring it that a text fits a width: a layout prints hundreds of
// thousands of short texts, nearly all of which fit.
class CharacterWidths
{
public:
    explicit CharacterWidths(const QFont &font);

    // True only when `text` surely is no wider than `width`; a character
    // outside Latin-1 (which another font may supply) leaves it unsure.
    bool surelyFits(const QString &text, double width) const;

private:
    std::array<double, 256> m_advances{};
};

} // namespace report
