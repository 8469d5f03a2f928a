"""A cc65 program's test suite through the korvex module: build the program
with cl65 (and ld65's label file), start it on a machine, answer its prompt,
read what it printed and the verdict it wrote; break in one of its functions
by name, read the history, watch the verdict byte."""

import os
import shutil
import subprocess

import pytest

import korvex

HERE = os.path.dirname(os.path.abspath(__file__))


@pytest.fixture(scope="module", params=["atari", "atarixl"])
def program(request, tmp_path_factory):
    if shutil.which("cl65") is None:
        pytest.skip("cl65 (cc65) is not installed")
    out = tmp_path_factory.mktemp(request.param) / "greet.xex"
    subprocess.run(["cl65", "-t", request.param, "-o", str(out), "-Ln",
                    str(out.with_suffix(".lbl")), os.path.join(HERE, "greet.c")], check=True)
    return str(out)


def label(program, name):
    """A symbol's address in the label file ("al 00XXXX .name" lines)."""
    with open(os.path.splitext(program)[0] + ".lbl") as labels:
        for line in labels:
            words = line.split()
            if len(words) == 3 and words[2] == "." + name:
                return int(words[1], 16)
    raise KeyError(name)


@pytest.fixture
def machine(program, tmp_path, monkeypatch):
    # No ROM files in the folder: the built-in ROM.
    korvex.quiet()
    with korvex.Machine(file=program, rom_folder=str(tmp_path)) as m:
        m.watch_write(0x0600)
        m.collect_print()
        yield m


def test_greets_the_name_typed_and_passes(machine):
    assert machine.wait_for_key(1500)
    assert machine.take_print() == "NAME?\n"
    machine.type("ATARI\n")
    assert machine.run(1500) == korvex.STOP_WRITE
    assert machine.written == 0
    assert machine.take_print() == "HELLO ATARI\n"
    assert machine.peek(0x0600) == 0


def test_another_name_fails(machine):
    assert machine.wait_for_key(1500)
    machine.type("ME\n")
    assert machine.run(1500) == korvex.STOP_WRITE
    assert machine.written == 1
    assert "HELLO ME" in machine.screen_text()


def test_a_state_resumes_at_the_prompt(machine):
    assert machine.wait_for_key(1500)
    state = machine.save_state()
    machine.type("ATARI\n")
    assert machine.run(1500) == korvex.STOP_WRITE
    machine.load_state(state)
    machine.take_print()
    machine.type("ME\n")
    assert machine.run(1500) == korvex.STOP_WRITE
    assert machine.written == 1
    assert machine.take_print() == "HELLO ME\n"


def test_breaks_in_a_function_by_name_and_watches_the_verdict(machine, program):
    strcmp = label(program, "_strcmp")
    machine.load_symbols(os.path.splitext(program)[0] + ".lbl")
    machine.break_at("_strcmp")
    assert machine.wait_for_key(1500)
    machine.keep_history()
    machine.type("ATARI\n")
    stop = machine.run_until_stop(1500)
    assert stop.reason == korvex.STOP_BREAK
    assert stop.address == strcmp and machine.registers.pc == strcmp
    # The last instruction executed is main's call: JSR _strcmp.
    entries = machine.history(8)
    assert len(entries) == 8
    assert bytes(entries[-1].bytes) == bytes([0x20, strcmp & 0xFF, strcmp >> 8])
    assert all(a.cycle < b.cycle for a, b in zip(entries, entries[1:]))
    assert machine.step().reason == korvex.STOP_STEP
    assert machine.history(1)[0].pc == strcmp
    assert "_strcmp" in machine.debug("d _strcmp 1")

    machine.watch(0x0600, write=True)
    stop = machine.run_until_stop(1500)
    assert stop.reason == korvex.STOP_WATCH
    assert (stop.address, stop.value, stop.write) == (0x0600, 0, 1)
    # The harness's watch on the same byte ends the run after that frame.
    assert machine.run(1500) == korvex.STOP_WRITE
    assert machine.written == 0
