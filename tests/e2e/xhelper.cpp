// A small X client for the end-to-end tests: reads a window back as a PPM
// image, and asks a window to close the way a window manager does.
//   xhelper grab WINDOW > image.ppm
//   xhelper screen WINDOW > image.ppm  (what the screen shows there)
//   xhelper icon WINDOW       (its _NET_WM_ICON, one word a line)
//   xhelper close WINDOW
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the window's own pixels, while ReadScreen reads the root window at the same place. Each
// colour comes straight from the masks of the image with no scaling, so a full channel must be 8
// bits wide to reach 255.
int Grab(Display* display, Window window) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "xhelper: cannot read the window\n");
    return 1;
  }
  // The sizes are widened before the multiplication, and three bytes a pixel are set aside in
  // advance, since the loop writes through a bare pointer that never grows the buffer.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(attrs.width) * static_cast<std::size_t>(attrs.height) * 3);
  unsigned char* out = rgb.data();
  for (int y = 0; y < attrs.height; ++y) {
    for (int x = 0; x < attrs.width; ++x) {
      // Each channel is cut out by its mask and shifted down by the zeros below it: with green
      // mask 0x00FF00, pixel 0x123456 gives 0x34.
      const unsigned long p = XGetPixel(image, x, y);
      *out++ = static_cast<unsigned char>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      *out++ = static_cast<unsigned char>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      *out++ = static_cast<unsigned char>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    }
  }
  XDestroyImage(image);
  std::printf("P6\n%d %d\n255\n", attrs.width, attrs.height);
  std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  return 0;
}

// Reads what the screen itself shows where the window is, through the root
// window's visual and the colormap installed on the screen, as a PPM image
// with 8 bits a channel (fewer bits are scaled up, rounding).
int ReadScreen(Display* display, Window window) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, window, &attrs)) return 1;
  const Window root = attrs.root;
  int x = 0, y = 0;
  Window child = 0;
  // Turns the window's top left corner into root coordinates, where the image is then read. That
  // rectangle must lie wholly on the screen, or the server refuses the read.
  if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) return 1;
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "xhelper: cannot read the screen\n");
    return 1;
  }
  XWindowAttributes root_attrs;
  XGetWindowAttributes(display, root, &root_attrs);
  const Visual* visual = root_attrs.visual;
  // In these two classes a pixel holds its channels in bit fields. In the others it is an index
  // into a colormap, so the cells are fetched below.
  const bool masks = visual->c_class == TrueColor || visual->c_class == DirectColor;
  int installed = 0;
  Colormap* maps = XListInstalledColormaps(display, root, &installed);
  // The ID is copied out before the list is freed. With no installed map listed, the root window's
  // own colormap serves.
  const Colormap colormap = installed > 0 ? maps[0] : root_attrs.colormap;
  if (maps) XFree(maps);
  std::vector<XColor> cells;
  if (!masks) {
    cells.resize(static_cast<std::size_t>(visual->map_entries));
    // XQueryColors looks up each entry by its pixel field, so the indexes must be filled in before
    // the call.
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
    XQueryColors(display, colormap, cells.data(), static_cast<int>(cells.size()));
  }
  // Adding half of max makes the division round to nearest. With a 5-bit mask max is 31, and a
  // value of 16 gives (16 * 255 + 15) / 31 = 132.
  const auto scaled = [](unsigned long p, unsigned long mask) {
    const unsigned long max = mask >> __builtin_ctzl(mask);
    return static_cast<unsigned char>((((p & mask) >> __builtin_ctzl(mask)) * 255 + max / 2) / max);
  };
  std::vector<unsigned char> rgb;
  for (int row = 0; row < attrs.height; ++row) {
    for (int col = 0; col < attrs.width; ++col) {
      const unsigned long p = XGetPixel(image, col, row);
      if (masks) {
        rgb.push_back(scaled(p, visual->red_mask));
        rgb.push_back(scaled(p, visual->green_mask));
        rgb.push_back(scaled(p, visual->blue_mask));
      } else {
        const XColor& c = cells.at(p);
        // XColor channels are 16 bits wide, so the high byte is the 8-bit value: 0xFFFF becomes
        // 255.
        rgb.push_back(static_cast<unsigned char>(c.red >> 8));
        rgb.push_back(static_cast<unsigned char>(c.green >> 8));
        rgb.push_back(static_cast<unsigned char>(c.blue >> 8));
      }
    }
  }
  XDestroyImage(image);
  std::printf("P6\n%d %d\n255\n", attrs.width, attrs.height);
  std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  return 0;
}

// Prints the window's _NET_WM_ICON as decimal words, one per line.
int Icon(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so up to 4 MiB is read. A window without the property still
  // gives Success, with format 0, and then nothing is printed and the result is 0.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) != Success) {
    return 1;
  }
  if (data && format == 32) {
    // Xlib returns format 32 items as longs, even where a long has 64 bits. The mask below drops
    // any sign extension, so 0xFF000000 prints as 4278190080.
    const long* words = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) std::printf("%lu\n", static_cast<unsigned long>(words[i]) & 0xFFFFFFFFul);
  }
  if (data) XFree(data);
  return 0;
}

// Only asks: the window's client decides what to do with the message, and 0 is returned without
// waiting for it to close.
int Close(Display* display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

}  // namespace

// Returns 2 for wrong usage and 1 for a failure. A new command needs its own test before the last
// branch, which takes every remaining word as close.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xhelper grab|screen|icon|close WINDOW\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xhelper: cannot open the display\n");
    return 1;
  }
  // Base 0 accepts an ID in decimal or in hex with its prefix: 0x400001 and 4194305 name the same
  // window.
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int rc = std::strcmp(argv[1], "grab") == 0     ? Grab(display, window)
                 : std::strcmp(argv[1], "screen") == 0 ? ReadScreen(display, window)
                 : std::strcmp(argv[1], "icon") == 0   ? Icon(display, window)
                                                       : Close(display, window);
  XCloseDisplay(display);
  return rc;
}
