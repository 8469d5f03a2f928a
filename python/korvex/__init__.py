"""The Korvex machine (an Atari XL) from Python, through libkorvex (ctypes).

    import korvex
    with korvex.Machine(file="test.xex") as m:
        m.watch_write(0x0600)            # the program's result byte
        m.collect_print()
        assert m.run(1500) == korvex.STOP_WRITE
        assert m.written == 0
        print(m.take_print())

The library is found in $KORVEX_LIBRARY (the path of libkorvex.so), else by
the system's rules for "libkorvex.so". Each Machine is independent of the
others. See include/korvex.h for what each call does.
"""

import ctypes
import ctypes.util
import os

STOP_FRAMES = 0
STOP_WRITE = 1
STOP_PC = 2
STOP_HALT = 3

JOY_UP, JOY_DOWN, JOY_LEFT, JOY_RIGHT = 1, 2, 4, 8
CONSOLE_START, CONSOLE_SELECT, CONSOLE_OPTION = 1, 2, 4


class KorvexError(Exception):
    """A machine that could not be made, a file or state refused."""


class _Config(ctypes.Structure):
    _fields_ = [
        ("full_machine", ctypes.c_int),
        ("basic", ctypes.c_int),
        ("ntsc", ctypes.c_int),
        ("stereo", ctypes.c_int),
        ("rom_folder", ctypes.c_char_p),
        ("file", ctypes.c_char_p),
        ("seed", ctypes.c_uint32),
    ]


class Registers(ctypes.Structure):
    """a, x, y, s, p (as PHP pushes it) and pc."""

    _fields_ = [
        ("a", ctypes.c_uint8),
        ("x", ctypes.c_uint8),
        ("y", ctypes.c_uint8),
        ("s", ctypes.c_uint8),
        ("p", ctypes.c_uint8),
        ("pc", ctypes.c_uint16),
    ]

    def __repr__(self):
        return "Registers(a=%d, x=%d, y=%d, s=%d, p=%d, pc=%d)" % (
            self.a, self.x, self.y, self.s, self.p, self.pc)


def _load():
    path = os.environ.get("KORVEX_LIBRARY") or ctypes.util.find_library("korvex")
    if not path:
        raise KorvexError("libkorvex.so not found: set KORVEX_LIBRARY to its path")
    lib = ctypes.CDLL(path)
    m = ctypes.c_void_p
    sig = {
        "korvex_config_init": (None, [ctypes.POINTER(_Config)]),
        "korvex_open": (m, [ctypes.POINTER(_Config), ctypes.c_char_p, ctypes.c_size_t]),
        "korvex_close": (ctypes.c_int, [m]),
        "korvex_start_file": (ctypes.c_int, [m, ctypes.c_char_p, ctypes.c_char_p,
                                             ctypes.c_size_t]),
        "korvex_quiet": (None, [ctypes.c_int]),
        "korvex_run": (ctypes.c_int, [m, ctypes.c_uint32]),
        "korvex_frames": (ctypes.c_uint64, [m]),
        "korvex_cycles": (ctypes.c_uint64, [m]),
        "korvex_watch_write": (None, [m, ctypes.c_int32]),
        "korvex_arm_at": (None, [m, ctypes.c_int32]),
        "korvex_written": (ctypes.c_uint8, [m]),
        "korvex_stop_at": (None, [m, ctypes.c_int32]),
        "korvex_type": (ctypes.c_int, [m, ctypes.c_char_p]),
        "korvex_key_waited": (ctypes.c_int, [m]),
        "korvex_key_down": (None, [m, ctypes.c_uint8]),
        "korvex_key_up": (None, [m]),
        "korvex_console": (None, [m, ctypes.c_uint8, ctypes.c_int]),
        "korvex_joystick": (None, [m, ctypes.c_uint8, ctypes.c_int]),
        "korvex_peek": (ctypes.c_uint8, [m, ctypes.c_uint16]),
        "korvex_read": (None, [m, ctypes.c_uint16, ctypes.c_char_p, ctypes.c_size_t]),
        "korvex_write": (ctypes.c_size_t, [m, ctypes.c_uint16, ctypes.c_char_p,
                                           ctypes.c_size_t]),
        "korvex_get_registers": (Registers, [m]),
        "korvex_set_registers": (None, [m, ctypes.POINTER(Registers)]),
        "korvex_stop_registers": (Registers, [m]),
        "korvex_screen_text": (ctypes.c_size_t, [m, ctypes.c_char_p, ctypes.c_size_t]),
        "korvex_collect_print": (None, [m, ctypes.c_int]),
        "korvex_take_print": (ctypes.c_size_t, [m, ctypes.c_char_p, ctypes.c_size_t]),
        "korvex_picture": (ctypes.POINTER(ctypes.c_uint8),
                           [m, ctypes.POINTER(ctypes.c_uint32), ctypes.POINTER(ctypes.c_uint32),
                            ctypes.POINTER(ctypes.c_uint32)]),
        "korvex_palette": (None, [m, ctypes.c_char_p]),
        "korvex_sound_rate": (None, [m, ctypes.c_uint32]),
        "korvex_sound": (ctypes.c_size_t, [m, ctypes.POINTER(ctypes.c_int16), ctypes.c_size_t]),
        "korvex_save_state": (ctypes.c_size_t, [m, ctypes.c_char_p, ctypes.c_size_t]),
        "korvex_load_state": (ctypes.c_int, [m, ctypes.c_char_p, ctypes.c_size_t,
                                             ctypes.c_char_p, ctypes.c_size_t]),
    }
    for name, (restype, argtypes) in sig.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


_lib = None


def _library():
    global _lib
    if _lib is None:
        _lib = _load()
    return _lib


def _bytes(value):
    return None if value is None else os.fsencode(value)


def quiet(on=True):
    """What the machines say (the file started...) goes nowhere, or to stdout."""
    _library().korvex_quiet(1 if on else 0)


class Machine:
    """One machine: full_machine (-x), basic (-b), ntsc, stereo, rom_folder, file, seed."""

    def __init__(self, file=None, full_machine=False, basic=False, ntsc=False, stereo=False,
                 rom_folder=None, seed=0):
        lib = _library()
        self._lib = lib
        config = _Config()
        lib.korvex_config_init(ctypes.byref(config))
        config.full_machine = 1 if full_machine else 0
        config.basic = 1 if basic else 0
        config.ntsc = 1 if ntsc else 0
        config.stereo = 1 if stereo else 0
        self._rom_folder = _bytes(rom_folder)
        self._file = _bytes(file)
        config.rom_folder = self._rom_folder
        config.file = self._file
        config.seed = seed
        error = ctypes.create_string_buffer(512)
        self._m = lib.korvex_open(ctypes.byref(config), error, len(error))
        if not self._m:
            raise KorvexError(error.value.decode(errors="replace"))

    def close(self):
        """Frees the machine; False when a disk's changes were lost."""
        if self._m:
            kept = self._lib.korvex_close(self._m)
            self._m = None
            return bool(kept)
        return True

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_m", None):
            self.close()

    def start_file(self, file):
        error = ctypes.create_string_buffer(512)
        if not self._lib.korvex_start_file(self._m, _bytes(file), error, len(error)):
            raise KorvexError(error.value.decode(errors="replace"))

    # Running
    def run(self, frames):
        """Runs up to frames frames; returns STOP_FRAMES, STOP_WRITE, STOP_PC or STOP_HALT."""
        return self._lib.korvex_run(self._m, frames)

    @property
    def frames(self):
        return self._lib.korvex_frames(self._m)

    @property
    def cycles(self):
        return self._lib.korvex_cycles(self._m)

    def watch_write(self, address, arm_at=None):
        self._lib.korvex_watch_write(self._m, -1 if address is None else address)
        if arm_at is not None:
            self._lib.korvex_arm_at(self._m, arm_at)

    @property
    def written(self):
        return self._lib.korvex_written(self._m)

    def stop_at(self, address):
        self._lib.korvex_stop_at(self._m, -1 if address is None else address)

    @property
    def stop_registers(self):
        return self._lib.korvex_stop_registers(self._m)

    # Input
    def type(self, text):
        if not self._lib.korvex_type(self._m, text.encode("latin-1")):
            raise ValueError("a character of %r has no key on the machine" % text)

    def key_waited(self):
        return bool(self._lib.korvex_key_waited(self._m))

    def wait_for_key(self, frames):
        """Runs until the program waits for a key; False when frames run out first."""
        self.key_waited()
        for _ in range(frames):
            if self.run(1) != STOP_FRAMES:
                return False
            if self.key_waited():
                return True
        return False

    def key_down(self, code):
        self._lib.korvex_key_down(self._m, code)

    def key_up(self):
        self._lib.korvex_key_up(self._m)

    def console(self, keys, pressed):
        self._lib.korvex_console(self._m, keys, 1 if pressed else 0)

    def joystick(self, directions=0, fire=False):
        self._lib.korvex_joystick(self._m, directions, 1 if fire else 0)

    # Memory and registers
    def peek(self, address, size=None):
        if size is None:
            return self._lib.korvex_peek(self._m, address)
        raw = ctypes.create_string_buffer(size)
        self._lib.korvex_read(self._m, address, raw, size)
        return raw.raw

    def poke(self, address, data):
        data = bytes([data]) if isinstance(data, int) else bytes(data)
        return self._lib.korvex_write(self._m, address, data, len(data))

    @property
    def registers(self):
        return self._lib.korvex_get_registers(self._m)

    @registers.setter
    def registers(self, value):
        self._lib.korvex_set_registers(self._m, ctypes.byref(value))

    # What the machine shows and says
    def screen_text(self):
        size = self._lib.korvex_screen_text(self._m, None, 0)
        raw = ctypes.create_string_buffer(size + 1)
        self._lib.korvex_screen_text(self._m, raw, len(raw))
        return raw.value.decode("latin-1")

    def collect_print(self, on=True):
        self._lib.korvex_collect_print(self._m, 1 if on else 0)

    def take_print(self):
        size = self._lib.korvex_take_print(self._m, None, 0)
        raw = ctypes.create_string_buffer(size + 1)
        self._lib.korvex_take_print(self._m, raw, len(raw))
        return raw.raw[:size].decode("latin-1")

    def picture(self):
        """(width, height, bytes): colour indices, one byte a pixel."""
        width, height, pitch = ctypes.c_uint32(), ctypes.c_uint32(), ctypes.c_uint32()
        pixels = self._lib.korvex_picture(self._m, ctypes.byref(width), ctypes.byref(height),
                                          ctypes.byref(pitch))
        rows = [ctypes.string_at(ctypes.addressof(pixels.contents) + y * pitch.value, width.value)
                for y in range(height.value)]
        return width.value, height.value, b"".join(rows)

    def palette(self):
        """The machine's 256 colours as (red, green, blue) tuples."""
        raw = ctypes.create_string_buffer(768)
        self._lib.korvex_palette(self._m, raw)
        data = raw.raw
        return [tuple(data[3 * i:3 * i + 3]) for i in range(256)]

    def sound(self, rate=None, most=65536):
        """The full machine's samples since the last call (16-bit mono)."""
        if rate is not None:
            self._lib.korvex_sound_rate(self._m, rate)
        samples = (ctypes.c_int16 * most)()
        count = self._lib.korvex_sound(self._m, samples, most)
        return list(samples[:count])

    # Save states
    def save_state(self):
        size = self._lib.korvex_save_state(self._m, None, 0)
        raw = ctypes.create_string_buffer(size)
        self._lib.korvex_save_state(self._m, raw, size)
        return raw.raw

    def load_state(self, data):
        error = ctypes.create_string_buffer(512)
        if not self._lib.korvex_load_state(self._m, bytes(data), len(data), error, len(error)):
            raise KorvexError(error.value.decode(errors="replace"))
