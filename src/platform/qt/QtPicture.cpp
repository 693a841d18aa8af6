// The scaled picture of a client widget (PresentScaledRgb): the picture is
// kept as given, and each paint scales it smoothly (PictureScaler) into the
// largest rectangle of its shape, black bars around it. Painted into the
// window's backing image itself where that is a 32-bit image, so that a
// frame costs one scaling and no further copy; through a scaled image and
// the painter otherwise (a grab, another paint device).
#include <QPaintEvent>
#include <QPainter>

#include <cstring>

#include "platform/qt/QtInternal.h"

namespace platform::detail {

namespace {

bool IsPlain32BitImage(const QImage& image) {
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

void QtBackend::PresentPicture(WindowRecord& window, const uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride) {
    QtWindow* native = NativeOf(window);
    if (!native || !native->client) return;
    ClientWidget* client = native->client;
    const bool resized = client->pictureWidth != width || client->pictureHeight != height || !client->showsPicture;
    client->picture.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    client->pictureWidth = width;
    client->pictureHeight = height;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(client->picture.data() + static_cast<size_t>(row) * static_cast<size_t>(width),
                    pixels + static_cast<size_t>(row) * static_cast<size_t>(stride),
                    sizeof(uint32_t) * static_cast<size_t>(width));
    client->showsPicture = true;
    client->ownUpdate = true;
    // The bars stay as they are: only the picture's own rectangle changes.
    if (resized) client->update();
    else client->update(client->PictureRect());
}

QRect ClientWidget::PictureRect() const {
    // The largest rectangle of the picture's shape that fits, centred.
    const int32_t w = width(), h = height();
    const int64_t pw = pictureWidth, ph = pictureHeight;
    if (pw <= 0 || ph <= 0) return rect();
    int32_t targetWidth = w, targetHeight = h;
    if (int64_t(w) * ph > int64_t(h) * pw) targetWidth = static_cast<int32_t>(int64_t(h) * pw / ph);
    else targetHeight = static_cast<int32_t>(int64_t(w) * ph / pw);
    return QRect((w - targetWidth) / 2, (h - targetHeight) / 2, targetWidth, targetHeight);
}

void ClientWidget::PaintPicture(QPaintEvent* event) {
    const int32_t w = width(), h = height();
    const QRect target = PictureRect();
    const ScaleSource source{picture.data(), pictureWidth, pictureHeight, pictureWidth};
    {
        QPainter painter(this);
        if (target.left() > 0) {
            painter.fillRect(0, 0, target.left(), h, Qt::black);
            painter.fillRect(target.right() + 1, 0, w - target.right() - 1, h, Qt::black);
        }
        if (target.top() > 0) {
            painter.fillRect(0, 0, w, target.top(), Qt::black);
            painter.fillRect(0, target.bottom() + 1, w, h - target.bottom() - 1, Qt::black);
        }
        if (!event->rect().intersects(target) || target.isEmpty()) return;

        // Painting to the window goes to its backing image, the widget at
        // minus the offset given.
        QPoint offset;
        QPaintDevice* device = redirected(&offset);
        if (device && device->devType() == QInternal::Image && !sharedPainter()) {
            QImage& backing = *static_cast<QImage*>(device);
            const qreal ratio = backing.devicePixelRatio();
            const QRect pixels(QPointF(QPointF(target.topLeft() - offset) * ratio).toPoint(),
                               QSizeF(QSizeF(target.size()) * ratio).toSize());
            if (IsPlain32BitImage(backing) && backing.rect().contains(pixels) && !pixels.isEmpty()) {
                painter.end();
                const int32_t stride = static_cast<int32_t>(backing.bytesPerLine() / 4);
                uint32_t* first = reinterpret_cast<uint32_t*>(backing.bits()) +
                                  static_cast<ptrdiff_t>(pixels.top()) * stride + pixels.left();
                scaler.Scale(source, {first, pixels.width(), pixels.height(), stride});
                return;
            }
        }
        // Elsewhere: scaled at the device's resolution, then drawn.
        const qreal ratio = devicePixelRatioF();
        const QSize size = QSizeF(QSizeF(target.size()) * ratio).toSize();
        if (scaled.size() != size) scaled = QImage(size, QImage::Format_RGB32);
        if (scaled.isNull()) return;
        scaler.Scale(source, {reinterpret_cast<uint32_t*>(scaled.bits()), size.width(), size.height(),
                              static_cast<int32_t>(scaled.bytesPerLine() / 4)});
        scaled.setDevicePixelRatio(ratio);
        painter.drawImage(target.topLeft(), scaled);
    }
}

}  // namespace platform::detail
