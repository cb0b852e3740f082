#!/usr/bin/python3
# Test helper, GTK 3 through PyGObject:
#   show TEXT   a plain window whose whole area has the tooltip TEXT; prints
#               "ready X Y" (a point inside it) once mapped
#   capture ID  the pixels of X window ID as JSON (base64 RGB rows)
import base64
import json
import sys

import gi

gi.require_version('Gdk', '3.0')
gi.require_version('GdkX11', '3.0')
gi.require_version('Gtk', '3.0')
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402


def show(text):
    window = Gtk.Window(title='tooltip reference')
    window.set_decorated(False)
    window.move(100, 300)
    area = Gtk.EventBox()
    area.set_size_request(300, 100)
    area.set_tooltip_text(text)
    window.add(area)
    window.connect('destroy', Gtk.main_quit)

    def report():
        _, x, y = window.get_window().get_origin()
        print('ready %d %d' % (x + 150, y + 50), flush=True)
        return False

    def mapped(*_):
        # Let the window manager place it before the pointer comes.
        GLib.timeout_add(200, report)

    window.connect('map-event', mapped)
    window.show_all()
    Gtk.main()


def capture(xid):
    display = GdkX11.X11Display.get_default()
    window = GdkX11.X11Window.foreign_new_for_display(display, xid)
    pixbuf = Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height())
    print(json.dumps({
        'width': pixbuf.get_width(),
        'height': pixbuf.get_height(),
        'rowstride': pixbuf.get_rowstride(),
        'channels': pixbuf.get_n_channels(),
        'pixels': base64.b64encode(pixbuf.get_pixels()).decode(),
    }))


if __name__ == '__main__':
    if sys.argv[1] == 'show':
        show(sys.argv[2])
    elif sys.argv[1] == 'capture':
        capture(int(sys.argv[2], 0))
    else:
        sys.exit('usage: tooltip_reference.py show TEXT | capture WINDOW-ID')
