// Build tool: the window icon's PNG pictures as the pixels X11 takes for a window icon, so that
// the program decodes no PNG at start. For each picture, in the order given: its width, its
// height, then its non-premultiplied ARGB32 pixels row by row, each a 32-bit word in the byte
// order of the building machine, which is the one the Qt program runs on.
//   icon-pixels <output> <picture.png>...
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output> <picture.png>...\n", argv[0]);
        return 2;
    }
    QFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        QImageReader png(QString::fromLocal8Bit(argv[i]), "png");
        const QImage picture = png.read().convertToFormat(QImage::Format_ARGB32);
        if (picture.isNull()) {
            std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[i],
                         qPrintable(png.errorString()));
            return 1;
        }
        const std::uint32_t size[] = {static_cast<std::uint32_t>(picture.width()),
                                      static_cast<std::uint32_t>(picture.height())};
        output.write(reinterpret_cast<const char *>(size), sizeof size);
        for (int row = 0; row < picture.height(); ++row)
            output.write(reinterpret_cast<const char *>(picture.constScanLine(row)),
                         picture.width() * 4);
    }
    output.close();
    if (output.error() != QFileDevice::NoError) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
