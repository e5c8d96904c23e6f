/*
 * Turns a rectangle of an X drawable into a DesktopFrame. read() prefers a shared-memory segment
 * from freeSegment() and otherwise goes to readPlain(), which asks for the image over the
 * connection. Pixels already in the frame's order are wrapped without a copy, the frame owning the
 * segment or image beneath them; plain images in other formats are converted. Segments are shared
 * between the reader's list and the frames, and the reference count tells whether one may be
 * written again.
 */
#include "modules/desktop_capture/linux/x_image_reader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstring>
#include <utility>

#include "modules/desktop_capture/linux/x_shm_segment.h"
#include "rtc_base/logging.h"

namespace webrtc {
namespace {

// The segments kept: one in use by the frame being handed on, one being filled.
const size_t kMaxSegments = 3;

// 32-bit pixels whose bytes in memory are blue, green, red and a fourth: the frame's own order.
bool isFrameOrder(const XImage* image, const Visual* visual) {
    // The masks describe the pixel's value, not its bytes: only with the least significant byte
    // first does a blue mask of 0xFF mean that blue comes first in memory.
    return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

// Extracts one colour and scales it to 0..255. With mask 0xF800 the shift is 11 and the maximum
// 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero mask must return early, as the search for
// its lowest set bit would not end.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const unsigned long max = mask >> shift;
    return static_cast<uint32_t>((((pixel & mask) >> shift) * 255) / max);
}

// Any other pixel format, converted one pixel at a time.
std::unique_ptr<DesktopFrame> convert(XImage* image, const Visual* visual) {
    std::unique_ptr<DesktopFrame> frame(new BasicDesktopFrame(DesktopSize(image->width, image->height)));
    for (int y = 0; y < image->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(frame->GetFrameDataAtPos(DesktopVector(0, y)));
        for (int x = 0; x < image->width; ++x) {
            // XGetPixel takes care of the image's own byte order and pixel size; the fourth byte
            // is then set to opaque.
            const unsigned long pixel = XGetPixel(image, x, y);
            row[x] = 0xFF000000u | (channel(pixel, visual->red_mask) << 16) |
                     (channel(pixel, visual->green_mask) << 8) | channel(pixel, visual->blue_mask);
        }
    }
    return frame;
}

// A frame over the pixels of an image that the frame keeps.
template <typename Owner>
class OwnerFrame : public DesktopFrame {
public:
    // The image is passed apart from its owner because the base class needs its fields before
    // mOwner is set. The owner then keeps the pixels alive as long as the frame.
    OwnerFrame(XImage* image, Owner owner)
        : DesktopFrame(DesktopSize(image->width, image->height), image->bytes_per_line,
                       reinterpret_cast<uint8_t*>(image->data), nullptr),
          mOwner(std::move(owner)) {}

private:
    Owner mOwner;
};

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

// A shared-memory block and the XImage that describes it, released when neither the reader's list
// nor a frame holds it. The destructor's body runs before the connection member is let go, so the
// display is still open for the detach.
struct XImageReader::Segment {
    // The connection stays open while a frame holds the segment.
    rtc::scoped_refptr<SharedXDisplay> connection;
    Display* display = nullptr;
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    int depth = 0;
    Visual* visual = nullptr;

    ~Segment() {
        DetachXShmSegment(display, &info);
        if (image) {
            // The pixels belong to the segment, not to the image, so the image lets go of them
            // before it is destroyed.
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
};

XImageReader::XImageReader(rtc::scoped_refptr<SharedXDisplay> display)
    : mDisplay(std::move(display)), mSharedMemoryUsable(XShmQueryExtension(mDisplay->display()) != False) {}

XImageReader::~XImageReader() = default;

// Finds or makes a segment of exactly this size and format, dropping those that differ on the way.
// Null means that all are in use or that one could not be made; read() then uses a plain image.
std::shared_ptr<XImageReader::Segment> XImageReader::freeSegment(const DesktopSize& size, int depth, Visual* visual) {
    for (auto it = mSegments.begin(); it != mSegments.end();) {
        Segment& s = **it;
        if (s.image->width != size.width() || s.image->height != size.height() || s.depth != depth ||
            s.visual != visual) {
            it = mSegments.erase(it);  // a frame that still holds it keeps it alive
        } else if (it->use_count() == 1) {
            // A count of one means that only the list holds it, so no frame's pixels are
            // overwritten.
            return *it;
        } else {
            ++it;
        }
    }
    // Whatever is left matches but is held by frames. With three frames held, a fourth read of the
    // same size goes through a plain image.
    if (mSegments.size() >= kMaxSegments) {
        return nullptr;
    }
    Display* display = mDisplay->display();
    auto segment = std::make_shared<Segment>();
    segment->connection = mDisplay;
    segment->display = display;
    segment->depth = depth;
    segment->visual = visual;
    segment->image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment->info,
                                     static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
    if (!segment->image) {
        return nullptr;
    }
    // The server's row length is used, as it may include padding. The cast makes the product a
    // size_t before it can overflow an int.
    const size_t bytes = static_cast<size_t>(segment->image->bytes_per_line) * segment->image->height;
    if (!AttachXShmSegment(display, bytes, &segment->info)) {
        return nullptr;
    }
    segment->image->data = segment->info.shmaddr;
    // Only complete segments enter the list, which is why the loop above can use image unchecked.
    // One abandoned earlier is cleaned up by its destructor.
    mSegments.push_back(segment);
    return segment;
}

std::unique_ptr<DesktopFrame> XImageReader::read(XID drawable, const DesktopRect& rect, int depth, Visual* visual) {
    if (rect.is_empty()) {
        return nullptr;
    }
    if (mSharedMemoryUsable) {
        std::shared_ptr<Segment> segment = freeSegment(rect.size(), depth, visual);
        if (segment && isFrameOrder(segment->image, visual)) {
            if (XShmGetImage(mDisplay->display(), drawable, segment->image, rect.left(), rect.top(), AllPlanes)) {
                mUsedSharedMemory = true;
                return std::unique_ptr<DesktopFrame>(new OwnerFrame<std::shared_ptr<Segment>>(segment->image, segment));
            }
            // Either the drawable is gone (then a plain request fails too) or the server refuses
            // the segment, as it does for a client in another IPC namespace.
            std::unique_ptr<DesktopFrame> plain = readPlain(drawable, rect, visual);
            if (plain) {
                RTC_LOG(LS_WARNING) << "Shared-memory images refused by the X server; using plain images";
                // The plain read worked, so the drawable exists and the segment was the trouble.
                // Shared memory stays off for the rest of this reader's life; had both failed, it
                // would be tried again at the next read.
                mSharedMemoryUsable = false;
                mSegments.clear();
            }
            return plain;
        }
    }
    return readPlain(drawable, rect, visual);
}

std::unique_ptr<DesktopFrame> XImageReader::readPlain(XID drawable, const DesktopRect& rect, Visual* visual) {
    XImage* image =
        XGetImage(mDisplay->display(), drawable, rect.left(), rect.top(), static_cast<unsigned>(rect.width()),
                  static_cast<unsigned>(rect.height()), AllPlanes, ZPixmap);
    if (!image) {
        return nullptr;
    }
    // Frees the image after a conversion; in the other case ownership moves into the frame.
    std::unique_ptr<XImage, ImageDeleter> owned(image);
    mUsedSharedMemory = false;
    if (isFrameOrder(image, visual)) {
        return std::unique_ptr<DesktopFrame>(
            new OwnerFrame<std::unique_ptr<XImage, ImageDeleter>>(image, std::move(owned)));
    }
    return convert(image, visual);
}

}  // namespace webrtc
