"""A cc65 program's test suite through the korvex module: build the program
with cl65, start it on a machine, answer its prompt, read what it printed and
the verdict it wrote."""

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
    subprocess.run(["cl65", "-t", request.param, "-o", str(out), os.path.join(HERE, "greet.c")],
                   check=True)
    return str(out)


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
