#include "windowicon.h"

#include "layout.h"

#include "build_settings.h"

#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QResource>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

bool ThemeHasTheIcon(const QStringList &dataDirectories)
{
    const QString icon = QStringLiteral("/icons/hicolor/%1x%1/apps/" TORVANE_APP_ID ".png")
                             .arg(TORVANE_LARGEST_THEME_ICON);
    return std::any_of(dataDirectories.begin(), dataDirectories.end(),
                       [&icon](const QString &folder) { return QFileInfo::exists(folder + icon); });
}

} // namespace

// The pictures come from icons/<name>.argb32: one after another as its width, its height and its
// pixels, the form X11 takes for a window icon, which the build made from the PNG pictures.
// Decoding those at start cost about as much as building the controls.
QIcon WindowIcon(const QStringList &dataDirectories)
{
    const std::uint32_t largest = ThemeHasTheIcon(dataDirectories)
                                      ? LargestDrawnByTheWindow
                                      : std::numeric_limits<std::uint32_t>::max();
    const QResource file(QStringLiteral(":/icons/") +
                         QString::fromUtf8(QByteArrayView(layout::MainWindow.iconName)) +
                         QStringLiteral(".argb32"));
    const QByteArray pictures = file.uncompressedData();
    QIcon icon;
    for (qsizetype at = 0; pictures.size() - at >= qsizetype(2 * sizeof(std::uint32_t));) {
        std::uint32_t size[2];
        std::memcpy(size, pictures.constData() + at, sizeof size);
        at += sizeof size;
        const qsizetype bytes = qsizetype(size[0]) * size[1] * 4;
        if (bytes > pictures.size() - at)
            break;
        if (size[0] <= largest && size[1] <= largest) {
            QImage picture(static_cast<int>(size[0]), static_cast<int>(size[1]),
                           QImage::Format_ARGB32);
            std::memcpy(picture.bits(), pictures.constData() + at, bytes);
            // Kept unpremultiplied: these are the very pixels X11 takes, which a conversion to
            // premultiplied alpha and back would only round.
            icon.addPixmap(QPixmap::fromImage(std::move(picture), Qt::NoFormatConversion));
        }
        at += bytes;
    }
    return icon;
}
