#!/usr/bin/env python3
"""A player who cannot see the real window: it presses real keys with xdotool
and decides only from what Orca says (the "SPEECH OUTPUT:" lines of Orca's
debug log), listening LISTEN seconds to each announcement it acts on.

It keeps a picture of its five cards and of the piles' tops from what it
heard (Player below) and lays the first of the reserve, the rows and the
stock whose card follows a top: the place's digit (unless the cursor is
there), F, Enter; when none does, Space turns the stock, whose sentence says
the new card and every card the others laid since.

Each round starts the game afresh (the level by its Ctrl+digit, F2 to deal)
and ends when Orca reads the Results dialog. One line a round is printed,
then the totals: rounds won, keys and seconds a card, and the share of
Orca's speech (announcements and characters, its echo of the keys left out)
that followed each key. Exit status: 0 when every round reached Results
having laid at least --min-cards cards, 1 otherwise.

Usage: ear_player.py GAME LOG [--level N] [--rounds N] [--listen S]
                     [--deadline S] [--min-cards N] [--trace]
(run by ear_player.sh, which starts Xvfb and Orca and gives Orca's log;
scripts/ear_bench.sh runs it at several levels for figures).
"""

import argparse
from collections import Counter
import os
import re
import subprocess
import sys
import time

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\{")
WINNER = re.compile(r"Player (\d) has Quorvane")
# The question after Results: heard without Results, a key that came as the
# round ended (a computer's last card) pressed the dialog's button before
# Orca read it, and who won is not known.
QUESTION = re.compile(r"^Continue Game \?")
# What each table key brings, as Orca says it.
PLACE = re.compile(r"^(Stock|Reserve|Row [123]): ")
FIT = re.compile(r" to pile \d+| fits nowhere|^Nothing to pick up here")
LAY = re.compile(r"^On pile \d+| back to ")
HOME = re.compile(r" back to |^Nothing in hand")
STOCK = re.compile(r"^((Blue|Red|Green|Yellow) \d+(, pile \d+|, new pile)?|Stock empty)\.")
CARDS = re.compile(r"^(Holding .*\. )?Stock .*, reserve .* of \d+, rows ")
PILES = re.compile(r"^Piles: ")
# The reserve, the rows, the stock, as their digits.
PLACES = ["2", "3", "4", "5", "1"]
CARD = re.compile(r"(blue|red|green|yellow) (\d+)", re.IGNORECASE)
COLOURS = ["blue", "red", "green", "yellow"]


def card_in(text):
    """The first card named in `text` as 1..40 (colour times ten plus the
    value), or None."""
    m = CARD.search(text or "")
    return COLOURS.index(m.group(1).lower()) * 10 + int(m.group(2)) if m else None


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


class RoundOver(Exception):
    pass


class Ear:
    """Orca's log, read line by line as it grows."""

    def __init__(self, path, orca):
        self.orca = orca
        self.file = open(path, "r", errors="replace")
        self.file.seek(0, 2)
        self.pending = ""
        self.heard = []  # every utterance, in order
        self.winner = None

    def poll(self):
        chunk = self.file.read()
        if not chunk:
            return
        self.pending += chunk
        *lines, self.pending = self.pending.split("\n")
        for line in lines:
            m = SPEECH.search(line)
            if not m:
                continue
            said = m.group(1)
            self.heard.append(said)
            w = WINNER.search(said)
            if w and self.winner is None:
                self.winner = int(w.group(1))
            elif QUESTION.search(said) and self.winner is None:
                self.winner = -1

    def wait(self, start, pattern, seconds):
        """The first utterance from index `start` on that matches `pattern`,
        waiting up to `seconds`; None if none came. Raises RoundOver once the
        Results dialog has been heard."""
        deadline = time.monotonic() + seconds
        while True:
            self.poll()
            if self.winner is not None:
                raise RoundOver()
            for said in self.heard[start:]:
                if pattern.search(said):
                    return said
            if time.monotonic() > deadline:
                if self.orca and not alive(self.orca):
                    raise SystemExit("Orca is gone")
                return None
            time.sleep(0.02)


# Orca's echo of a key pressed ("f ", "space "), not the game's words.
ECHO = re.compile(r"^\S+ $")
# The table's keys by the names the figures give them.
KEY_NAMES = {"space": "Space", "f": "F", "Return": "Enter", "Escape": "Esc", "c": "C", "p": "P",
             "1": "digit", "2": "digit", "3": "digit", "4": "digit", "5": "digit"}
TIMES = {"twice": 2, "three times": 3, "four times": 4}


class Player:
    """Decides from what it heard alone. Its five cards: C once at the deal,
    then what each key tells of them (the turned stock's card, what came up
    where a card was laid). The piles' tops: none at the deal, then its own
    cards and every card the others laid, as the turns of the stock tell it
    (P at the deal has the game tell it); P again only where F finds the
    picture wrong. It lays the first of the reserve, the rows and the stock
    whose card follows a top (a digit unless the cursor is there, F, Enter),
    and turns the stock when none does."""

    def __init__(self, ear, listen, key_wait, trace):
        self.ear = ear
        self.mine = {}  # digit: the card heard there, None if empty
        self.tops = Counter()  # card: how many piles show it
        self.cursor = None  # the digit of the place under the cursor
        self.known = False
        self.listen = listen
        self.key_wait = key_wait
        self.trace = trace
        self.keys = self.cards = self.turns = self.bounces = self.unheard = self.wrong = 0
        self.began = time.monotonic()
        # What Orca said after each key, until the next: announcements and
        # characters, by key.
        self.said = Counter()
        self.chars = Counter()
        self.last = None
        self.start = len(ear.heard)

    def account(self, upto):
        """Puts what was said since the last key down to it."""
        if self.last is not None:
            for said in self.ear.heard[self.start:upto]:
                if not ECHO.match(said) and not WINNER.search(said):
                    self.said[self.last] += 1
                    self.chars[self.last] += len(said)

    def press(self, key, pattern):
        """Presses a table key and listens to what it brought: the sentence,
        or "" when Orca said nothing for it in time."""
        self.ear.poll()
        self.account(len(self.ear.heard))
        start = self.start = len(self.ear.heard)
        self.last = KEY_NAMES.get(key, key)
        subprocess.run(["xdotool", "key", key], check=True)
        self.keys += 1
        said = self.ear.wait(start, pattern, self.key_wait) if pattern else None
        if self.trace:
            print(f"{time.monotonic() - self.began:7.1f} s  {key:7} {said}", flush=True)
        if said is None:
            if pattern:
                self.unheard += 1
            return ""
        time.sleep(self.listen)
        return said

    def fits(self, card):
        return card is not None and (card % 10 == 1 or self.tops[card - 1] > 0)

    def cover(self, card):
        """A card laid covers the top below it (a one starts a pile; a ten
        closes its pile)."""
        if self.tops[card - 1] > 0:
            self.tops[card - 1] -= 1
        if card % 10 != 0:
            self.tops[card] += 1

    def hear_cards(self):
        said = self.press("c", CARDS)
        m = re.search(r"Stock (.+?), reserve (.+?) of \d+, rows (.+?), (.+?), (.+?)\.$", said)
        if m:
            for digit, text in zip(["1", "2", "3", "4", "5"], m.groups()):
                self.mine[digit] = card_in(text)
            self.known = True

    def hear_piles(self):
        said = self.press("p", PILES)
        if not said:
            return
        self.tops = Counter()
        colour = last = None
        for word in re.findall(r"blue|red|green|yellow|\d+ closed|twice|three times|four times|\d+",
                               said):
            if word in TIMES:
                if last:
                    self.tops[last] += TIMES[word] - 1
            elif word.endswith("closed"):
                continue
            elif word.isdigit():
                last = COLOURS.index(colour) * 10 + int(word) if colour else None
                if last:
                    self.tops[last] += 1
            else:
                colour = word

    def hear_laid(self, said):
        """The cards the others laid, in order: "Laid: green 4, 5, red 2"."""
        if "Laid:" not in said:
            return
        colour = None
        for word in re.findall(r"blue|red|green|yellow|\d+", said.split("Laid:", 1)[1]):
            if word.isdigit():
                if colour:
                    self.cover(COLOURS.index(colour) * 10 + int(word))
            else:
                colour = word

    def hear_uncovered(self, said):
        """What came up where its card left: "Stock green 2", "Row 1 yellow 2,
        reserve red 4"."""
        for place, row, text in re.findall(
                r"(Stock|Reserve|reserve|Row ([123])) ((?:blue|red|green|yellow) \d+|empty|closed)",
                said):
            digit = "1" if place == "Stock" else str(int(row) + 2) if row else "2"
            self.mine[digit] = card_in(text)

    def lay(self, place):
        if self.cursor != place:
            here = self.press(place, PLACE)
            self.cursor = place
            self.mine[place] = card_in(here)
            if not self.fits(self.mine[place]):
                return
        fit = self.press("f", FIT)
        if " to pile " not in fit:
            if not fit:
                self.press("Escape", HOME)  # unheard: the card may still be in hand
            self.wrong += 1
            self.hear_piles()
            return
        self.cursor = None
        card = card_in(fit)
        laid = self.press("Return", LAY)
        if not laid.startswith("On pile "):
            self.bounces += 1
            self.hear_piles()
            return
        self.cards += 1
        self.cover(card)
        self.mine[place] = None
        self.hear_uncovered(laid)

    def turn(self):
        """Lays a card that fits, or turns the stock."""
        if not self.known:
            self.hear_cards()
        for place in PLACES:
            if self.fits(self.mine.get(place)):
                return self.lay(place)
        stock = self.press("space", STOCK)
        self.turns += 1
        # The news may come in the same utterance or the next.
        self.ear.poll()
        said = " ".join(u for u in self.ear.heard[self.start:] if not ECHO.match(u))
        self.mine["1"] = card_in(stock)
        self.hear_laid(said)
        if stock.startswith("Stock empty"):
            time.sleep(1)  # only the computers can change anything now


def play_round(args, ear):
    game = subprocess.Popen([args.game], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ear.winner = None
        start = len(ear.heard)
        if ear.wait(start, re.compile(r"^Card table canvas"), 60) is None:
            raise SystemExit("the table was never heard taking the focus")
        subprocess.run(["xdotool", "key", f"ctrl+{args.level % 10}"], check=True)
        time.sleep(0.5)
        ear.winner = None
        player = Player(ear, args.listen, args.key_wait, args.trace)
        subprocess.run(["xdotool", "key", "F2"], check=True)
        player.began = time.monotonic()
        # Orca says nothing of "Piles: none." at the deal: the key is pressed
        # for the game to tell what is laid from now on, not to be heard.
        player.press("p", None)
        ended = False
        deadline = player.began + args.deadline
        try:
            while time.monotonic() < deadline:
                player.turn()
        except RoundOver:
            ended = True
        seconds = time.monotonic() - player.began
        player.account(len(ear.heard))
        return {
            "ended": ended,
            "winner": ear.winner if ended else 0,
            "cards": player.cards,
            "keys": player.keys,
            "turns": player.turns,
            "bounces": player.bounces,
            "wrong": player.wrong,
            "unheard": player.unheard,
            "seconds": seconds,
            "said": player.said,
            "chars": player.chars,
        }
    finally:
        game.terminate()
        try:
            game.wait(10)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("log")
    parser.add_argument("--level", type=int, default=1)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--listen", type=float, default=0.5)
    parser.add_argument("--key-wait", type=float, default=15.0,
                        help="seconds to wait for Orca to speak after a key")
    parser.add_argument("--deadline", type=float, default=900.0,
                        help="seconds a round may take before it is given up")
    parser.add_argument("--min-cards", type=int, default=0)
    parser.add_argument("--trace", action="store_true")
    parser.add_argument("--orca", type=int, default=0, help="the process speaking into LOG")
    args = parser.parse_args()

    ear = Ear(args.log, args.orca)
    won = cards = keys = 0
    seconds = 0.0
    said = Counter()
    chars = Counter()
    ok = True
    for n in range(1, args.rounds + 1):
        r = play_round(args, ear)
        winner = {0: "none (not ended)", 1: "the human",
                  -1: "not known (Results closed by a key before Orca read it)"}.get(
                      r["winner"], f"CPU {r['winner'] - 1}")
        print(f"round {n} level {args.level}: winner {winner}; {r['cards']} cards laid, "
              f"{r['keys']} keys ({r['turns']} turns of the stock), {r['bounces']} bounced, "
              f"{r['wrong']} misses (F found no pile), {r['unheard']} keys unheard, {r['seconds']:.0f} s",
              flush=True)
        won += r["winner"] == 1
        cards += r["cards"]
        keys += r["keys"]
        seconds += r["seconds"]
        said += r["said"]
        chars += r["chars"]
        if not r["ended"] or r["cards"] < args.min_cards:
            ok = False
    per = max(cards, 1)
    print(f"level {args.level}: {won} of {args.rounds} rounds won, "
          f"{keys / per:.1f} keys a card, {seconds / per:.1f} s a card "
          f"({cards} cards, {keys} keys, {seconds:.0f} s)")
    total, total_chars = max(sum(said.values()), 1), max(sum(chars.values()), 1)
    print("share of speech by key (announcements, characters): " + ", ".join(
        f"{k} {100 * said[k] / total:.0f} % {100 * chars[k] / total_chars:.0f} %"
        for k in sorted(said, key=lambda k: -chars[k])))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
