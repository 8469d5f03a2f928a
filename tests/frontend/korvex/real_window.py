#!/usr/bin/env python3
"""Runs the real korvex program in a real X server and checks it as a user would.

Each scenario starts its own Xvfb (a free display number, chosen by the
server), writes a tiny ROM image pair and a disk image into a fresh temporary
working directory, starts korvex there, and then:

  * waits for a mapped window captioned "Korvex <version>" and checks its size;
  * takes screenshots of the window and checks pixels against the RGB colours
    of the machine palette that the test program draws;
  * types keys with xdotool (through the XTEST extension, like a keyboard)
    and waits for the colour that shows the machine saw them;
  * ends the program by Escape or by a window-manager close request
    (WM_DELETE_WINDOW, which is what a window manager sends when the user
    clicks the close button) and expects exit status 0;
  * or, before Escape, presses Pause: the debugger stops the machine and
    answers commands written to korvex's standard input, and its c gives
    the window back;
  * or, before Escape, presses F12: the verbose frame then lists every
    instruction on standard output while keys and the picture still work,
    and a second F12 leaves it on.

A "sound" scenario runs korvex -x with SDL's disk audio driver (which
writes what the device would play to a file, paced like a device) on a
program that plays one tone, and measures that tone's frequency in the file;
without any audio device korvex -x says so in one line and runs silent.

A "paddles" scenario moves the pointer over a --mouse-paddles window and
holds a mouse button and a keypad key, and checks what POT0 and PORTA read.

A "scale" scenario opens korvex with --scale (plain and OpenGL), checks the
window's size and the scaled picture, resizes the window and checks that the
picture keeps its aspect in whole steps on black, then takes the scale from
the settings file, the command line's over it, and an error in the file.

Three more scenarios: "demo" boots the demo disk with the built-in system ROM
(no ROM files in the working directory) and turns its pages with SELECT (F3)
until the raster page shows; "fastload" starts a 40 KB executable, which at
the drive's own speed takes 20 seconds of machine time to load, and expects
its picture well before that (korvex runs fast while the drive transfers) and
the caption back to "Korvex <version>" after the drive has gone idle;
"novideo" runs korvex without an X display and expects "SDL_SetVideoMode()
failed!" and exit status -1.

Every wait polls with a deadline; nothing relies on a fixed sleep.

The test program (6502 code at $C000) turns the display DMA off, so the
whole picture is border colour COLBK, and then loops: while VCOUNT is below
64 (scan lines 0-127) it writes $94 to COLBK, below that it writes the key
code register KBCODE to COLBK. The window therefore shows colour $94 in its
upper half (rows 0-119 plain) and the last key's code in its lower half.
KBCODE reads $FF until a key is pressed; GTIA drops bit 0 of colour values.

The disk image and the palette come from the test kit's tool (korvex-test-kit,
built with the tests), so the script shares the C++ tests' ATR builder and the
machine's own palette code. Uses python3, Xvfb, xdotool and libX11 (through
ctypes).
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

CAPTION = None  # "Korvex " and the project version, from --version
# The sanitizer build and Mesa's software renderer are slow to start.
DEADLINE_SECONDS = 90.0

# --- the machine palette, written by the test kit's tool from the machine's
# own palette code (korvex-test-kit palette) ---------------------------------
PALETTE = []


def load_palette(kit, work):
    path = os.path.join(work, "palette.rgb")
    subprocess.run([kit, "palette", path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    if len(data) != 256 * 3:
        raise Failure("the palette file has %d bytes, not 768" % len(data))
    PALETTE[:] = [tuple(data[3 * c:3 * c + 3]) for c in range(256)]
    # Checked against known entries so that a misread file shows here.
    assert palette_rgb(0x94) == (0x00, 0x74, 0x9B)
    assert palette_rgb(0x34) == (0xC7, 0x19, 0x25)
    assert palette_rgb(0x0F) == (0xFF, 0xFF, 0xFF)


def palette_rgb(colour):
    return PALETTE[colour]


TOP_COLOUR = 0x94
# The verbose frame lists the test program's VCOUNT read at $C00A.
TRACED_LOOP = "PC:C00A"


def shown(code):
    """Colour that a KBCODE value shows once written to COLBK."""
    return code & 0xFE


# --- ROM and disk images --------------------------------------------------
PROGRAM = bytes([
    0x78,              # C000 SEI
    0xD8,              # C001 CLD
    0xA9, 0x00,        # C002 LDA #$00
    0x8D, 0x0E, 0xD4,  # C004 STA NMIEN   no vertical-blank interrupt
    0x8D, 0x00, 0xD4,  # C007 STA DMACTL  no display list: all COLBK
    0xAD, 0x0B, 0xD4,  # C00A LDA VCOUNT  (loop)
    0xC9, 0x40,        # C00D CMP #$40    scan line 128
    0xB0, 0x08,        # C00F BCS $C019
    0xA9, TOP_COLOUR,  # C011 LDA #$94
    0x8D, 0x1A, 0xD0,  # C013 STA COLBK
    0x4C, 0x0A, 0xC0,  # C016 JMP loop
    0xAD, 0x09, 0xD2,  # C019 LDA KBCODE
    0x8D, 0x1A, 0xD0,  # C01C STA COLBK
    0x4C, 0x0A, 0xC0,  # C01F JMP loop
    0x40,              # C022 RTI         NMI and IRQ handler
])
HANDLER = 0xC022


def os_rom():
    """16 KiB image; byte (address - $C000) belongs at address."""
    image = bytearray([0xEA] * 16384)
    image[0:len(PROGRAM)] = PROGRAM
    for offset, address in ((0x3FFA, HANDLER), (0x3FFC, 0xC000), (0x3FFE, HANDLER)):
        image[offset] = address & 0xFF
        image[offset + 1] = address >> 8
    return bytes(image)


def write_atr_image(kit, path, sectors=3):
    """A small single-density ATR image from the test kit's builder
    (korvex-test-kit atr): sector n holds the byte n throughout."""
    data_path = path + ".data"
    with open(data_path, "wb") as f:
        for n in range(sectors):
            f.write(bytes([n + 1]) * 128)
    subprocess.run([kit, "atr", str(sectors), data_path, path], check=True)


# --- Xlib through ctypes --------------------------------------------------
class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XImageFuncs(ctypes.Structure):
    _fields_ = [("create_image", ctypes.c_void_p), ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)),
                ("get_pixel", ctypes.c_void_p), ("put_pixel", ctypes.c_void_p),
                ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p), ("f", XImageFuncs)]


class X:
    """The few Xlib calls the test needs: geometry, screenshot, close request."""

    CLIENT_MESSAGE = 33
    Z_PIXMAP = 2
    ALL_PLANES = 0xFFFFFFFF

    def __init__(self, display_name):
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        lib = ctypes.CDLL(path)
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                              ctypes.c_int, ctypes.c_int,
                                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_ulong)]
        lib.XGetImage.restype = ctypes.POINTER(XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XGetPixel.restype = ctypes.c_ulong
        lib.XGetPixel.argtypes = [ctypes.POINTER(XImage), ctypes.c_int, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(XEvent)]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib = lib
        self.display = lib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display_name)
        self.root = lib.XDefaultRootWindow(self.display)

    def close(self):
        self.lib.XCloseDisplay(self.display)

    def size(self, window):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.lib.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                              ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        return w.value, h.value

    def screenshot(self, window, width, height):
        """The window's area of the screen, as a function (x, y) -> (r, g, b)."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.lib.XTranslateCoordinates(self.display, window, self.root, 0, 0,
                                       ctypes.byref(x), ctypes.byref(y), ctypes.byref(child))
        image = self.lib.XGetImage(self.display, self.root, x.value, y.value, width, height,
                                   self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        masks = (image.contents.red_mask, image.contents.green_mask, image.contents.blue_mask)
        pixels = {}

        def channel(value, mask):
            shift = (mask & -mask).bit_length() - 1
            return (value & mask) >> shift

        def pixel(px, py):
            if (px, py) not in pixels:
                value = self.lib.XGetPixel(image, px, py)
                pixels[(px, py)] = tuple(channel(value, m) for m in masks)
            return pixels[(px, py)]

        return image, pixel

    def colours(self, window, width, height):
        """Set of the RGB colours in the window's area of the screen."""
        image, pixel = self.screenshot(window, width, height)
        try:
            contents = image.contents
            if contents.bits_per_pixel != 32:
                return {pixel(x, y) for y in range(height) for x in range(width)}
            data = ctypes.string_at(contents.data, contents.bytes_per_line * height)
            words = set()
            for y in range(height):
                row = data[y * contents.bytes_per_line:y * contents.bytes_per_line + 4 * width]
                words.update(int.from_bytes(row[i:i + 4], "little") for i in range(0, len(row), 4))
            shifts = [((m & -m).bit_length() - 1, m) for m in
                      (contents.red_mask, contents.green_mask, contents.blue_mask)]
            return {tuple((w & m) >> shift for shift, m in shifts) for w in words}
        finally:
            self.free(image)

    def free(self, image):
        image.contents.f.destroy_image(ctypes.cast(image, ctypes.c_void_p))

    def request_close(self, window):
        """Sends WM_DELETE_WINDOW as a window manager does for the close button."""
        event = XEvent()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.lib.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.lib.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.lib.XSync(self.display, 0)


# --- the scenario runner --------------------------------------------------
class Failure(Exception):
    pass


def poll(what, condition, deadline, program=None):
    """Calls condition() until it returns a true value; fails at the deadline."""
    while True:
        if program is not None and program.poll() is not None:
            raise Failure("korvex exited with status %d while waiting for %s" % (program.returncode, what))
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    def __init__(self, korvex, arguments, work):
        self.korvex = korvex
        self.work = work
        self.xvfb = None
        self.program = None
        self.x = None
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)  # blocks until the server is ready or gone
                if not chunk:
                    raise Failure("Xvfb did not start: " + open(os.path.join(work, "xvfb.log")).read())
                number += chunk
        self.display = ":" + number.decode().strip()
        # The user's settings file is never read: only the working folder's
        # config/korvex/korvex.conf, which a scenario may write.
        self.env = dict(os.environ, DISPLAY=self.display, LIBGL_ALWAYS_SOFTWARE="1",
                        XDG_CONFIG_HOME=os.path.join(work, "config"))
        # Mesa and the X libraries keep allocations to the end of the process.
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        self.x = X(self.display)
        self.stdout = open(os.path.join(work, "korvex.out"), "w")
        # Standard input is a pipe the "pause" ending writes debugger commands to.
        self.program = subprocess.Popen([korvex] + arguments, cwd=work, env=self.env,
                                        stdin=subprocess.PIPE, stdout=self.stdout,
                                        stderr=subprocess.STDOUT)
        self.deadline = time.monotonic() + DEADLINE_SECONDS
        self.window = None

    def output(self):
        self.stdout.flush()
        with open(os.path.join(self.work, "korvex.out")) as f:
            return f.read()

    def xdotool(self, *arguments):
        try:
            return subprocess.run(["xdotool"] + list(arguments), env=self.env,
                                  capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not finish" % " ".join(arguments))

    def find_window(self):
        def search():
            found = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(CAPTION))
            ids = found.stdout.split()
            return int(ids[0]) if found.returncode == 0 and ids else None

        self.window = poll("a window captioned " + CAPTION, search, self.deadline, self.program)
        return self.window

    def wait_for_colours(self, what, samples, tolerance):
        """Waits until every (x, y, colour) sample shows the colour's RGB."""
        width, height = self.x.size(self.window)
        last = []

        def matches():
            image, pixel = self.x.screenshot(self.window, width, height)
            try:
                last[:] = [(sx, sy, c, pixel(sx, sy)) for sx, sy, c in samples]
            finally:
                self.x.free(image)
            return all(max(abs(a - b) for a, b in zip(got, palette_rgb(c))) <= tolerance
                       for _, _, c, got in last)

        try:
            poll(what, matches, self.deadline, self.program)
        except Failure as failure:
            detail = ", ".join("(%d,%d) want $%02X %s got %s" % (sx, sy, c, palette_rgb(c), got)
                               for sx, sy, c, got in last)
            raise Failure("%s: %s" % (failure, detail))

    def press(self, key):
        # Without a window manager the keyboard focus is set by hand; the
        # pointer is moved in as well, for focus-follows-pointer servers.
        self.xdotool("mousemove", "--window", str(self.window), "5", "5")
        self.xdotool("windowfocus", "--sync", str(self.window))
        result = self.xdotool("key", "--delay", "50", key)
        if result.returncode != 0:
            raise Failure("xdotool key %s failed: %s" % (key, result.stderr))

    def hold(self, key, seconds):
        """Holds a key down for a while, as a person does: the machine reads
        console keys once per frame, so a press and release that arrive
        between two frames would never be seen held."""
        self.xdotool("mousemove", "--window", str(self.window), "5", "5")
        self.xdotool("windowfocus", "--sync", str(self.window))
        result = self.xdotool("keydown", key, "sleep", str(seconds), "keyup", key)
        if result.returncode != 0:
            raise Failure("xdotool keydown/keyup %s failed: %s" % (key, result.stderr))

    def output_size(self):
        self.stdout.flush()
        return os.path.getsize(os.path.join(self.work, "korvex.out"))

    def verbose_for_good(self, wait_for_key_colour):
        """F12 switches the loop to the verbose frame, which lists every
        instruction on standard output; the machine keeps running and showing
        its picture, and a second F12 does not switch it back."""
        if TRACED_LOOP in self.output():
            raise Failure("instructions were listed before F12")
        self.press("F12")
        poll("the instruction listing after F12", lambda: TRACED_LOOP in self.output(),
             self.deadline, self.program)
        self.press("c")
        wait_for_key_colour(0x12)
        self.press("F12")
        # Standard output goes to a file, so it grows in buffer-sized steps;
        # many of them show that the listing goes on after the second F12.
        size = self.output_size()
        poll("the listing to go on after a second F12", lambda: self.output_size() > size + (1 << 20),
             self.deadline, self.program)

    def debugger_on_pause(self, wait_for_key_colour):
        """Pause stops the machine and opens the debugger on standard input;
        its commands answer there, and c gives the machine back to the window,
        where keys work again."""
        self.press("Pause")
        poll("the debugger's stop after Pause", lambda: "stopped: at frame" in self.output(),
             self.deadline, self.program)
        self.program.stdin.write(b"r\nm $D01A 1\nc\n")
        self.program.stdin.flush()
        poll("the debugger's answers", lambda: "PC=" in self.output() and "$D01A:" in self.output(),
             self.deadline, self.program)
        self.press("c")
        wait_for_key_colour(0x12)

    def wait_for_exit(self):
        def exited():
            return self.program.poll() is not None

        try:
            poll("korvex to exit", exited, time.monotonic() + DEADLINE_SECONDS)
        except Failure:
            raise Failure("korvex did not exit")
        return self.program.returncode

    def stop(self):
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.x is not None:
            self.x.close()
            self.x = None  # a second stop does nothing
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
            self.xvfb = None


# Sample points: (x, y) in window pixels, away from the ragged row where the
# colour changes mid-line and, in OpenGL mode, from the edges where linear
# filtering blends with the unused part of the texture.
PLAIN = {
    "arguments": ["disk.atr"],
    "size": (336, 240),
    "top": [(3, 3), (332, 3), (168, 60)],
    "bottom": [(3, 236), (332, 236), (168, 180)],
    "tolerance": 0,
}
OPENGL = {
    "arguments": ["-o", "disk.atr"],
    "size": (1024, 768),
    # (1010, 755) shows texel (331, 236): only a quad larger than the window,
    # 1560 x 1638, puts the picture there.
    "top": [(10, 10), (1010, 10), (512, 190)],
    "bottom": [(10, 755), (1010, 755), (512, 580)],
    "tolerance": 2,
}


def run_case(prefix, body):
    """Runs body(work, start) in a fresh working directory. start(korvex,
    arguments) starts korvex there under the test's X server. A Failure is
    reported with korvex's output and keeps the directory for a look."""
    work = tempfile.mkdtemp(prefix=prefix)
    sessions = []

    def start(korvex, arguments):
        sessions.append(Session(korvex, arguments, work))
        return sessions[-1]

    keep = False
    try:
        body(work, start)
        return True
    except Failure as failure:
        keep = True
        print("FAIL: %s" % failure)
        for session in sessions:
            print("--- korvex output ---\n" + session.output()[-4000:])
        print("(files kept in %s)" % work)
        return False
    finally:
        for session in sessions:
            session.stop()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def scenario(korvex, kit, mode, ending):
    def body(work, start):
        with open(os.path.join(work, "ATARIXL.ROM"), "wb") as f:
            f.write(os_rom())
        with open(os.path.join(work, "ATARIBAS.ROM"), "wb") as f:
            f.write(bytes([0xEA] * 8192))
        write_atr_image(kit, os.path.join(work, "disk.atr"))

        session = start(korvex, mode["arguments"])
        window = session.find_window()
        size = session.x.size(window)
        if size != mode["size"]:
            raise Failure("window is %dx%d, expected %dx%d" % (size + mode["size"]))

        def colours(bottom_code):
            return ([(x, y, TOP_COLOUR) for x, y in mode["top"]] +
                    [(x, y, shown(bottom_code)) for x, y in mode["bottom"]])

        tolerance = mode["tolerance"]
        session.wait_for_colours("the start-up picture", colours(0xFF), tolerance)
        session.press("a")
        session.wait_for_colours("the colour of key A (KBCODE $3F)", colours(0x3F), tolerance)
        session.press("shift+b")
        session.wait_for_colours("the colour of shift+B (KBCODE $55)", colours(0x55), tolerance)

        if ending == "pause":
            session.debugger_on_pause(lambda code: session.wait_for_colours(
                "the colour of key C (KBCODE $12) after the debugger's c", colours(code), tolerance))
            session.press("Escape")
        elif ending == "f12":
            session.verbose_for_good(lambda code: session.wait_for_colours(
                "the colour of key C (KBCODE $12) in the verbose frame", colours(code), tolerance))
            session.press("Escape")
        elif ending == "escape":
            session.press("Escape")
        else:
            session.x.request_close(window)
        status = session.wait_for_exit()
        if status != 0:
            raise Failure("korvex exited with status %d" % status)
        print("PASS %s ended by %s" % (" ".join(mode["arguments"]), ending))

    return run_case("korvex-window-", body)


# Demo disk, page 3 (raster effects): COLBK is $96 left of a mid-line split
# and $2A right of it; no other page shows these two colours together.
DEMO_PAGE3_COLOURS = (0x96, 0x2A)


def demo(korvex, disk):
    """Boots the demo disk with the built-in ROM and turns pages with SELECT."""
    def body(work, start):
        if not os.path.isfile(disk):
            raise Failure("no demo disk image at " + disk)
        # No ROM files in the working directory: the built-in system ROM runs.
        session = start(korvex, [disk])
        window = session.find_window()
        width, height = session.x.size(window)
        wanted = {palette_rgb(c) for c in DEMO_PAGE3_COLOURS}

        def on_page3():
            return wanted <= session.x.colours(window, width, height)

        # SELECT (F3) turns one page per release once the demo has loaded its
        # pages, and pages go round; press until page 3 shows.
        while not on_page3():
            session.hold("F3", 0.4)  # twenty frames
            turn_deadline = min(time.monotonic() + 3.0, session.deadline)
            try:
                poll("demo page 3", on_page3, turn_deadline, session.program)
                break
            except Failure:
                if time.monotonic() > session.deadline:
                    raise Failure("timed out waiting for demo page 3 (COLBK $96 and $2A)")
        session.x.request_close(window)
        status = session.wait_for_exit()
        if status != 0:
            raise Failure("korvex exited with status %d" % status)
        print("PASS demo disk booted, page 3 shown, window closed")

    return run_case("korvex-demo-", body)


# Channel 1 pure tone, 64 kHz clock, AUDF1 = 100: 1 778 400 / 28 / 202 Hz.
TONE_PROGRAM = bytes([
    0xA9, 0x03, 0x8D, 0x0F, 0xD2,  # C000 LDA #3 / STA SKCTL
    0xA9, 0x64, 0x8D, 0x00, 0xD2,  # C005 LDA #100 / STA AUDF1
    0xA9, 0xAF, 0x8D, 0x01, 0xD2,  # C00A LDA #$AF / STA AUDC1
    0x8D, 0x09, 0xD2,              # C00F STA STIMER
    0x4C, 0x12, 0xC0,              # C012 JMP *
    0x40,                          # C015 RTI
])
TONE_HZ = 1778400.0 / 28 / 202
FULL_MACHINE_LINE = ("Full machine (-x): players and missiles, collisions, CHACTL; "
                     "POKEY sound and free-running timers")


def tone_rom():
    image = bytearray([0xEA] * 16384)
    image[0:len(TONE_PROGRAM)] = TONE_PROGRAM
    for offset, address in ((0x3FFA, 0xC015), (0x3FFC, 0xC000), (0x3FFE, 0xC015)):
        image[offset] = address & 0xFF
        image[offset + 1] = address >> 8
    return bytes(image)


def rising_crossings(samples):
    mean = sum(samples) / len(samples)
    times = []
    for i in range(1, len(samples)):
        y0, y1 = samples[i - 1] - mean, samples[i] - mean
        if y0 < 0 <= y1:
            times.append(i - 1 + y0 / (y0 - y1))
    return times


def sound(korvex):
    """korvex -x plays through SDL's audio: the disk driver's file holds the
    tone, at its pitch and without gaps; with no device, one line and silence."""
    def body(work, start):
        with open(os.path.join(work, "ATARIXL.ROM"), "wb") as f:
            f.write(tone_rom())
        with open(os.path.join(work, "ATARIBAS.ROM"), "wb") as f:
            f.write(bytes([0xEA] * 8192))
        raw = os.path.join(work, "audio.raw")
        # 1 024-sample buffers every 23 ms: about the pace of a real device.
        os.environ.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw, SDL_DISKAUDIODELAY="23")
        try:
            session = start(korvex, ["-x"])
        finally:
            for name in ("SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"):
                del os.environ[name]
        global CAPTION
        plain_caption = CAPTION
        CAPTION = plain_caption + " (full machine)"
        try:
            session.find_window()
        finally:
            CAPTION = plain_caption
        # Three seconds of sound (16-bit mono at 44.1 kHz).
        poll("three seconds of sound in the disk driver's file",
             lambda: os.path.exists(raw) and os.path.getsize(raw) >= 3 * 88200,
             session.deadline, session.program)
        session.press("Escape")
        status = session.wait_for_exit()
        if status != 0:
            raise Failure("korvex -x exited with status %d" % status)
        if FULL_MACHINE_LINE not in session.output():
            raise Failure("no line naming the full machine on standard output")
        with open(raw, "rb") as f:
            data = f.read()
        count = len(data) // 2
        samples = list(memoryview(data[:2 * count]).cast("h"))[44100:]  # after the first second
        times = rising_crossings(samples)
        if len(times) < 100:
            raise Failure("no tone in the sound file (%d crossings)" % len(times))
        periods = [b - a for a, b in zip(times, times[1:])]
        periods.sort()
        median = periods[len(periods) // 2]
        frequency = 44100.0 / median
        # The disk driver paces itself with SDL_Delay, not a crystal: the
        # FIFO's drift control follows it, moving the pitch a little (the
        # exact pitch is checked in korvex-run's WAV files).
        if abs(frequency - TONE_HZ) > TONE_HZ * 0.02:
            raise Failure("tone at %.2f Hz, expected %.2f Hz" % (frequency, TONE_HZ))
        # Gaps or cuts would show as periods far off the tone's.
        off = sum(1 for p in periods if abs(p - median) > 0.05 * median)
        if off > len(periods) // 50:
            raise Failure("%d of %d periods of the tone are broken" % (off, len(periods)))
        print("PASS korvex -x played %.2f Hz through SDL audio, %d of %d periods off"
              % (frequency, off, len(periods)))

        # No audio device at all: one line, and the machine runs on silently.
        os.environ["SDL_AUDIODRIVER"] = "none-such"
        try:
            silent = start(korvex, ["-x"])
        finally:
            del os.environ["SDL_AUDIODRIVER"]
        poll("the no-device line", lambda: "No audio device" in silent.output(), silent.deadline,
             silent.program)
        lines = [l for l in silent.output().splitlines() if "audio" in l.lower()]
        if len(lines) != 1 or not lines[0].endswith("the machine runs silent"):
            raise Failure("expected one line about the missing device, got %r" % lines)
        print("PASS korvex -x without an audio device: %s" % lines[0])

    return run_case("korvex-sound-", body)


# The fast-load program: $2000 turns the display DMA off (SDMCTL) and makes
# the border colour (COLOR4) $34, so the whole picture is that colour, then
# loops; a 40 KB segment of zeros follows it ($2100-$BFFF), and RUNAD.
FASTLOAD_COLOUR = 0x34
FASTLOAD_CODE = bytes([
    0xA9, 0x00, 0x8D, 0x2F, 0x02,  # LDA #0 / STA SDMCTL
    0xA9, FASTLOAD_COLOUR, 0x8D, 0xC8, 0x02,  # LDA #$34 / STA COLOR4
    0x4C, 0x0A, 0x20,              # JMP $200A
])
FASTLOAD_FILLER = (0x2100, 0xBFFF)
# Bytes on the drive: about 900 machine cycles each, 35 568 cycles a frame.
FASTLOAD_REAL_SECONDS = (FASTLOAD_FILLER[1] - FASTLOAD_FILLER[0] + 1) * 900 / 35568 / 50


def fastload_executable():
    def segment(start, data):
        return bytes([start & 0xFF, start >> 8, (start + len(data) - 1) & 0xFF,
                      (start + len(data) - 1) >> 8]) + data
    filler = bytes(FASTLOAD_FILLER[1] - FASTLOAD_FILLER[0] + 1)
    return (b"\xff\xff" + segment(0x2000, FASTLOAD_CODE) + segment(FASTLOAD_FILLER[0], filler)
            + segment(0x02E0, bytes([0x00, 0x20])))


def fastload(korvex):
    """Starts a big executable: fast while loading, caption back afterwards."""
    def body(work, start):
        with open(os.path.join(work, "big.xex"), "wb") as f:
            f.write(fastload_executable())
        started = time.monotonic()
        session = start(korvex, ["big.xex"])

        def search():
            # The caption shows the sector being read while the drive runs.
            found = session.xdotool("search", "--onlyvisible", "--name", "^Korvex ")
            ids = found.stdout.split()
            return int(ids[0]) if found.returncode == 0 and ids else None

        session.window = poll("a window captioned Korvex", search, session.deadline,
                              session.program)
        width, height = session.x.size(session.window)
        session.wait_for_colours("the loaded program's picture",
                                 [(10, 10, FASTLOAD_COLOUR), (width - 10, height - 10,
                                                             FASTLOAD_COLOUR)], 0)
        loaded = time.monotonic() - started
        # Generous for slow builds: half of what the drive's speed alone takes.
        if loaded > FASTLOAD_REAL_SECONDS / 2:
            raise Failure("loading took %.1f s; at the drive's own speed it takes %.1f s, "
                          "fast loading should take far less" % (loaded, FASTLOAD_REAL_SECONDS))

        def caption():
            name = session.xdotool("getwindowname", str(session.window)).stdout.strip()
            return name == CAPTION

        poll("the caption to be %r again" % CAPTION, caption, session.deadline, session.program)
        session.press("Escape")
        status = session.wait_for_exit()
        if status != 0:
            raise Failure("korvex exited with status %d" % status)
        if "big.xex: executable, 3 segments" not in session.output():
            raise Failure("no line saying what big.xex is")
        print("PASS 40 KB executable loaded in %.1f s (%.1f s at the drive's speed), caption back"
              % (loaded, FASTLOAD_REAL_SECONDS))

    return run_case("korvex-fastload-", body)


def picture_samples(rect, bottom_code):
    """Samples of the test picture drawn into rect (x, y, w, h) of the window:
    the top half TOP_COLOUR, the bottom half the key code's colour."""
    x, y, w, h = rect
    top = [(x + 3, y + 3), (x + w - 4, y + 3), (x + w // 2, y + h // 4)]
    bottom = [(x + 3, y + h - 4), (x + w - 4, y + h - 4), (x + w // 2, y + 3 * h // 4)]
    return ([(sx, sy, TOP_COLOUR) for sx, sy in top] +
            [(sx, sy, shown(bottom_code)) for sx, sy in bottom])


def scaled(korvex, kit):
    """--scale N: a window 336 N x 240 N showing the picture N times; resized,
    the picture keeps its aspect in whole steps, centred on black. The
    settings file's scale is taken, the command line's wins, --no-config
    leaves the design's window, and an error in the file stops korvex with
    status 2 and the file's name and line."""
    def body(work, start):
        with open(os.path.join(work, "ATARIXL.ROM"), "wb") as f:
            f.write(os_rom())
        with open(os.path.join(work, "ATARIBAS.ROM"), "wb") as f:
            f.write(bytes([0xEA] * 8192))
        write_atr_image(kit, os.path.join(work, "disk.atr"))
        config = os.path.join(work, "config", "korvex")
        os.makedirs(config)

        def settings(text):
            with open(os.path.join(config, "korvex.conf"), "w") as f:
                f.write(text)

        def expect_window(session, size, rect, tolerance, margins=()):
            window = session.find_window() if session.window is None else session.window
            got = poll("a %dx%d window" % size, lambda: session.x.size(window) == size and size,
                       session.deadline, session.program)
            del got
            samples = picture_samples(rect, 0xFF) + [(mx, my, 0x00) for mx, my in margins]
            session.wait_for_colours("the picture in %r of a %dx%d window" % ((rect,) + size),
                                     samples, tolerance)

        def resize(session, width, height):
            result = session.xdotool("windowsize", str(session.window), str(width), str(height))
            if result.returncode != 0:
                raise Failure("xdotool windowsize failed: " + result.stderr)

        def finish(session):
            session.press("Escape")
            status = session.wait_for_exit()
            if status != 0:
                raise Failure("korvex exited with status %d" % status)
            session.stop()

        for arguments, gl, tolerance in ((["--scale", "2", "disk.atr"], False, 0),
                                         (["-o", "--scale", "2", "disk.atr"], True, 2)):
            session = start(korvex, arguments)
            expect_window(session, (672, 480), (0, 0, 672, 480), tolerance)
            session.press("a")
            session.wait_for_colours("key A's colour", picture_samples((0, 0, 672, 480), 0x3F),
                                     tolerance)
            # Room for 1 x only in 900 x 400; 2 x in 1000 x 500.
            for size, rect in (((900, 400), (282, 80, 336, 240)),
                               ((1000, 500), (164, 10, 672, 480))):
                resize(session, *size)
                poll("the window resized to %dx%d" % size, lambda: session.x.size(session.window) == size,
                     session.deadline, session.program)
                x, y, w, h = rect
                samples = picture_samples(rect, 0x3F) + [
                    (x // 2, y + h // 2, 0x00), (x + w + x // 2, y + h // 2, 0x00)]
                if y > 4:
                    samples.append((x + w // 2, y // 2, 0x00))
                session.wait_for_colours("the picture in %r after the resize" % (rect,), samples,
                                         tolerance)
            finish(session)
            print("PASS %s: 672x480, resized keeping the aspect" % " ".join(arguments))

        settings("# window\nscale = 3\n")
        session = start(korvex, ["disk.atr"])
        expect_window(session, (1008, 720), (0, 0, 1008, 720), 0)
        finish(session)
        session = start(korvex, ["--scale", "1", "disk.atr"])
        expect_window(session, (336, 240), (0, 0, 336, 240), 0)
        finish(session)
        session = start(korvex, ["--no-config", "disk.atr"])
        expect_window(session, (336, 240), (0, 0, 336, 240), 0)
        finish(session)
        print("PASS the settings file's scale, the command line's over it, --no-config")

        settings("scale = 3\nscale = big\n")
        session = start(korvex, ["disk.atr"])
        status = session.wait_for_exit()
        message = "korvex: %s:2: 'big': scale wants a whole number from 1 to 8" % os.path.join(
            work, "config", "korvex", "korvex.conf")
        if status != 2 or message not in session.output():
            raise Failure("a bad scale in the settings: status %d, output %r" % (status, session.output()))
        print("PASS a bad setting: status 2 and the file's line")

    return run_case("korvex-scale-", body)


# Paddle 0 and the ports: the upper half of the picture shows POT0, the lower
# half PORTA (the port selected first), both as COLBK.
PADDLE_PROGRAM = bytes([
    0x78,              # C000 SEI
    0xD8,              # C001 CLD
    0xA9, 0x00,        # C002 LDA #$00
    0x8D, 0x0E, 0xD4,  # C004 STA NMIEN
    0x8D, 0x00, 0xD4,  # C007 STA DMACTL
    0xA9, 0x3C,        # C00A LDA #$3C
    0x8D, 0x02, 0xD3,  # C00C STA PACTL   PORTA reads the ports
    0xAD, 0x0B, 0xD4,  # C00F LDA VCOUNT  (loop)
    0xC9, 0x40,        # C012 CMP #$40
    0xB0, 0x09,        # C014 BCS $C01F
    0xAD, 0x00, 0xD2,  # C016 LDA POT0
    0x8D, 0x1A, 0xD0,  # C019 STA COLBK
    0x4C, 0x0F, 0xC0,  # C01C JMP loop
    0xAD, 0x00, 0xD3,  # C01F LDA PORTA
    0x8D, 0x1A, 0xD0,  # C022 STA COLBK
    0x4C, 0x0F, 0xC0,  # C025 JMP loop
    0x40,              # C028 RTI
])


def paddles(korvex):
    """--mouse-paddles in a real window: the pointer's column is paddle 0
    (228 at the left edge, 1 at the right), the left button paddle 0's button
    (PORTA bit 2); the keypad is stick 1 (8: PORTA bit 4)."""
    def body(work, start):
        image = bytearray([0xEA] * 16384)
        image[0:len(PADDLE_PROGRAM)] = PADDLE_PROGRAM
        for offset, address in ((0x3FFA, 0xC028), (0x3FFC, 0xC000), (0x3FFE, 0xC028)):
            image[offset] = address & 0xFF
            image[offset + 1] = address >> 8
        with open(os.path.join(work, "ATARIXL.ROM"), "wb") as f:
            f.write(bytes(image))
        session = start(korvex, ["--mouse-paddles", "--scale", "2"])
        window = session.find_window()
        session.xdotool("windowfocus", "--sync", str(window))

        def expect(what, top, bottom):
            session.wait_for_colours(what, picture_samples_codes((0, 0, 672, 480), top, bottom), 0)

        for column, value in ((0, 228), (671, 1), (336, 114)):
            session.xdotool("mousemove", "--window", str(window), str(column), "240")
            expect("POT0 %d with the pointer at column %d" % (value, column), value & 0xFE, 0xFE)
        session.xdotool("mousedown", "1")
        expect("paddle 0's button on PORTA bit 2", 114, 0xFA)
        session.xdotool("mouseup", "1")
        expect("paddle 0's button let go", 114, 0xFE)
        session.xdotool("keydown", "KP_8")
        expect("keypad 8: stick 1 up, PORTA bit 4", 114, 0xEE)
        session.xdotool("keyup", "KP_8")
        expect("keypad 8 let go", 114, 0xFE)
        session.press("Escape")
        status = session.wait_for_exit()
        if status != 0:
            raise Failure("korvex exited with status %d" % status)
        print("PASS mouse paddle values and button, keypad stick 1")

    return run_case("korvex-paddles-", body)


def picture_samples_codes(rect, top_colour, bottom_colour):
    """Samples of a picture whose upper half is top_colour and lower half
    bottom_colour, drawn into rect (x, y, w, h)."""
    x, y, w, h = rect
    return ([(sx, sy, top_colour) for sx, sy in ((x + 3, y + 3), (x + w - 4, y + h // 4))] +
            [(sx, sy, bottom_colour) for sx, sy in ((x + 3, y + h - 4), (x + w - 4, y + 3 * h // 4))])


def record(korvex, kit):
    """korvex --ntsc --artifact=ntsc: Shift+F9 starts a recording, a second
    press saves it; the file holds the window's picture doubled at the NTSC
    machine's 60 frames a second, with a sound track (the full machine's,
    made whether or not a device plays it)."""
    def body(work, start):
        with open(os.path.join(work, "ATARIXL.ROM"), "wb") as f:
            f.write(os_rom())
        with open(os.path.join(work, "ATARIBAS.ROM"), "wb") as f:
            f.write(bytes([0xEA] * 8192))
        write_atr_image(kit, os.path.join(work, "disk.atr"))
        global CAPTION
        plain_caption = CAPTION
        CAPTION = plain_caption + " (full machine)"
        try:
            session = start(korvex, ["--ntsc", "--artifact=ntsc", "disk.atr"])
            window = session.find_window()
        finally:
            CAPTION = plain_caption

        def caption():
            found = session.xdotool("getwindowname", str(window))
            return found.stdout.strip() if found.returncode == 0 else ""

        # (The NTSC machine's colours are not the PAL palette the other
        # scenarios compare with.)
        session.press("shift+F9")
        poll("the caption saying it records",
             lambda: caption().endswith("recording to disk.atr-1.mp4"), session.deadline,
             session.program)
        # The caption goes back after a second of the program's own time.
        poll("the caption back after a second", lambda: "recording" not in caption(),
             session.deadline, session.program)
        session.press("shift+F9")
        poll("the caption saying it saved",
             lambda: caption().endswith("recording saved to disk.atr-1.mp4"), session.deadline,
             session.program)
        session.press("Escape")
        status = session.wait_for_exit()
        if status != 0:
            raise Failure("korvex exited with status %d" % status)
        if "NTSC (--ntsc)" not in session.output():
            raise Failure("no line naming the NTSC machine on standard output")
        probe = subprocess.run(
            ["ffprobe", "-v", "error", "-count_frames", "-show_entries",
             "stream=codec_type,width,height,r_frame_rate,nb_read_frames", "-of", "compact=p=0",
             os.path.join(work, "disk.atr-1.mp4")], capture_output=True, text=True, timeout=120)
        lines = probe.stdout.splitlines()
        video = [l for l in lines if "codec_type=video" in l]
        if not video or "width=672|height=480|r_frame_rate=60/1" not in video[0]:
            raise Failure("the recording's picture: %s %s" % (probe.stdout, probe.stderr))
        frames = int(re.search(r"nb_read_frames=(\d+)", video[0]).group(1))
        # How many depends on the host's speed (a sanitizer build runs a few
        # dozen frames a second): the frames are there, at the machine's rate.
        if frames < 2:
            raise Failure("only %d frames recorded" % frames)
        if not any("codec_type=audio" in l for l in lines):
            raise Failure("no sound track: " + probe.stdout)
        print("PASS Shift+F9 recorded %d frames at 60 a second with sound" % frames)

    return run_case("korvex-record-", body)


def no_video(korvex):
    """Without an X display the video mode cannot be set: message, status -1."""
    work = tempfile.mkdtemp(prefix="korvex-novideo-")
    try:
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["SDL_VIDEODRIVER"] = "x11"  # no fall-back to a console driver
        env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        # With -o the GL attributes come first, which SDL cannot take without video.
        for arguments in ([], ["-o"]):
            try:
                result = subprocess.run([korvex] + arguments, cwd=work, env=env, capture_output=True,
                                        text=True, timeout=DEADLINE_SECONDS)
            except subprocess.TimeoutExpired:
                print("FAIL: korvex %s without a display did not exit" % " ".join(arguments))
                return False
            if result.returncode != 255 or result.stdout != "SDL_SetVideoMode() failed!\n":
                print("FAIL: korvex %s without a display: status %d, output %r, errors %r" %
                      (" ".join(arguments), result.returncode, result.stdout, result.stderr[-2000:]))
                return False
            print("PASS korvex %s without a display: SDL_SetVideoMode() failed!, status -1"
                  % " ".join(arguments))
        return True
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvex", required=True, help="path of the korvex program")
    parser.add_argument("--kit", help="path of the korvex-test-kit program (disk image, palette)")
    parser.add_argument("--mode", choices=["plain", "opengl", "novideo", "demo", "sound",
                                           "fastload", "scale", "paddles", "record"],
                        required=True)
    parser.add_argument("--ending", choices=["escape", "close", "f12", "pause"])
    parser.add_argument("--disk", help="demo disk image (with --mode demo)")
    parser.add_argument("--version", required=True, help="the project version the caption names")
    options = parser.parse_args()
    global CAPTION
    CAPTION = "Korvex " + options.version
    if options.mode == "novideo":
        return 0 if no_video(os.path.abspath(options.korvex)) else 1
    if options.mode == "sound":
        return 0 if sound(os.path.abspath(options.korvex)) else 1
    if options.kit is None:
        parser.error("--kit is needed with a window")
    kit = os.path.abspath(options.kit)
    palette_dir = tempfile.mkdtemp(prefix="korvex-palette-")
    try:
        load_palette(kit, palette_dir)
    finally:
        shutil.rmtree(palette_dir, ignore_errors=True)
    if options.mode == "fastload":
        return 0 if fastload(os.path.abspath(options.korvex)) else 1
    if options.mode == "scale":
        return 0 if scaled(os.path.abspath(options.korvex), kit) else 1
    if options.mode == "record":
        return 0 if record(os.path.abspath(options.korvex), kit) else 1
    if options.mode == "paddles":
        return 0 if paddles(os.path.abspath(options.korvex)) else 1
    if options.mode == "demo":
        if options.disk is None:
            parser.error("--disk is needed with --mode demo")
        return 0 if demo(os.path.abspath(options.korvex), os.path.abspath(options.disk)) else 1
    if options.ending is None:
        parser.error("--ending is needed with a window")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("FAIL: %s is not installed (scripts/setup.sh installs it)" % tool)
            return 1
    mode = PLAIN if options.mode == "plain" else OPENGL
    return 0 if scenario(os.path.abspath(options.korvex), kit, mode, options.ending) else 1


if __name__ == "__main__":
    sys.exit(main())
