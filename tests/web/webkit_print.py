#!/usr/bin/python3
"""Prints a page of the site with WebKitGTK's own print operation to a PDF on A4, since
WebKitWebDriver has no print command: loads the page in a web view of its own, fills the start and
end fields and presses «Изчисли» by script, then prints to the file.

    webkit_print.py URL START END PDF    on the X display in DISPLAY"""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

url, start, end, pdf = sys.argv[1:5]
failure = []

PRESS = """
for (const [id, text] of [["Text2_0", %r], ["Text2_1", %r]])
    document.getElementById(id).value = text;
document.getElementById("Command1_0").click();
document.querySelectorAll("#List1_0 > *").length;
""" % (start, end)


def finished(operation, error=None):
    if error is not None:
        failure.append(str(error))
    Gtk.main_quit()


def print_page():
    operation = WebKit2.PrintOperation.new(view)
    settings = Gtk.PrintSettings()
    settings.set_printer("Print to File")
    settings.set(Gtk.PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf")
    settings.set(Gtk.PRINT_SETTINGS_OUTPUT_URI, GLib.filename_to_uri(pdf, None))
    operation.set_print_settings(settings)
    page_setup = Gtk.PageSetup()
    page_setup.set_paper_size(Gtk.PaperSize.new(Gtk.PAPER_NAME_A4))
    operation.set_page_setup(page_setup)
    operation.connect("finished", finished)
    operation.connect("failed", finished)
    operation.print_()
    return False


def pressed(web_view, result):
    try:
        web_view.evaluate_javascript_finish(result)
    except GLib.Error as error:
        failure.append(str(error))
        Gtk.main_quit()
        return
    GLib.idle_add(print_page)


def when_started():
    # The module has started once the window's last field stands.
    view.evaluate_javascript("Boolean(document.getElementById('Text2_2'))", -1, None, None, None,
                             started)
    return False


def started(web_view, result):
    if web_view.evaluate_javascript_finish(result).to_boolean():
        web_view.evaluate_javascript(PRESS, -1, None, None, None, pressed)
    else:
        GLib.timeout_add(100, when_started)


def load_changed(web_view, event):
    if event == WebKit2.LoadEvent.FINISHED:
        when_started()


window = Gtk.OffscreenWindow()
view = WebKit2.WebView()
window.add(view)
window.set_default_size(800, 600)
window.show_all()
view.connect("load-changed", load_changed)
view.load_uri(url)
GLib.timeout_add_seconds(60, lambda: (failure.append("no print within 60 s"), Gtk.main_quit()))
Gtk.main()
if failure:
    sys.exit("webkit_print.py: " + "; ".join(failure))
