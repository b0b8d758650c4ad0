"""The running program read the way a screen reader reads it, over AT-SPI: the window, the day
list with its dates and moon phases, the advice and its change announced, "?" by its spoken name,
and in the About dialog the history and the web address."""

import pytest

import driver

pytestmark = pytest.mark.tools("xdotool")

DAY1 = "Неблагоприятный день для посева, посадки и пересадки растений."
DAY5 = "Сегодня рекомендуется осуществить полив комнатных растений."


@pytest.fixture(scope="module")
def heard(accessibility):
    """The names of the nodes that announced a change of name. Listening starts before any
    program of this file starts: the program learns at its start what is listened for."""
    return driver.listen("object:property-change:accessible-name")


@pytest.fixture
def window(heard, app):
    """The main window, read as a frame named after its title."""
    return app.find("frame", driver.TITLE)


@pytest.fixture
def about(app, window):
    window.find("push button", "О программе").click()
    return app.find(("dialog", "frame"), driver.ABOUT_TITLE)


def test_the_day_list_reads_as_a_list_of_the_days_of_march(window):
    items = window.find("list", "Март 2011").children()
    names = [item.name for item in items]
    assert names == [str(n) for n in range(1, 32)], f"the list's items are named {names}"


@pytest.mark.parametrize("day, description", [
    pytest.param(1, "вторник, 1 марта 2011", id="1"),
    pytest.param(4, "пятница, 4 марта 2011, новолуние", id="4-new-moon"),
    pytest.param(19, "суббота, 19 марта 2011, полнолуние", id="19-full-moon"),
    pytest.param(31, "четверг, 31 марта 2011", id="31"),
])
def test_a_day_is_described_by_its_date_and_moon_phase(window, day, description):
    item = window.find("list", "Март 2011").find("list item", str(day))
    assert item.description == description


def test_the_advice_is_readable(window):
    advice = window.find("label")
    assert advice.name == DAY1


def test_the_question_mark_is_spoken_as_about(window):
    window.find("push button", "О программе")  # raises NotFound when it is spoken otherwise


def test_a_change_of_day_is_announced(program, window, heard):
    advice = window.find("label")
    program.main_window().activate()
    driver.keys("Home", "Down", "Down", "Down", "Down")
    assert driver.pump_until(lambda: DAY5 in heard), f"the announcements heard: {heard}"
    assert driver.wait_until(lambda: advice.name == DAY5), f"after choosing day 5 the advice reads {advice.name!r}"


def test_the_history_is_readable(about):
    text = about.find("text", "История изменений").text()
    assert text.startswith("1.003 (16.02.2011) - Исправлены небольшие ошибки"), f"the history reads {text!r}"


def test_the_address_is_readable(about, site):
    about.find("label", site)  # raises NotFound, naming what is readable instead


def test_ok_is_a_button_that_closes_the_dialog(program, about):
    dialog = program.about_window()
    about.find("push button", "OK").press()
    closed = dialog.gone()
    assert closed, "pressing OK left the About dialog open"
