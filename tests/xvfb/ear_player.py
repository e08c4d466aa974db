#!/usr/bin/env python3
"""A player who cannot see the real window: it presses real keys with xdotool
and decides only from what Orca says (the "SPEECH OUTPUT:" lines of Orca's
debug log), listening LISTEN seconds to each announcement it acts on.

Its way round the table: for the reserve, the three rows and the stock in
turn, the place's digit, then F; where F says the card goes "to pile", Enter
lays it, and the round of places starts again from the reserve; where it
says the card fits nowhere, the card is already home (Esc only for a card
still in hand). When no place lays a card, Space turns the stock.
Like the native blind player it remembers what it heard: P, once at the
deal, makes each Space say what the computers laid since the last one
("Stock: red 4. Laid: blue 2."), and it tries again only the places that
may have changed: the stock after a turn, a place whose card follows one
just laid, the place it laid from (and the reserve, after a row). With
--plain it walks every place after every Space and every card laid.

Each round starts the game afresh (the level by its Ctrl+digit, F2 to deal)
and ends when Orca reads the Results dialog. One line a round is printed,
then the totals. Exit status: 0 when every round reached Results having laid
at least --min-cards cards, 1 otherwise.

Usage: ear_player.py GAME LOG [--level N] [--rounds N] [--listen S]
                     [--deadline S] [--min-cards N] [--plain] [--trace]
(run by ear_player.sh, which starts Xvfb and Orca and gives Orca's log).
"""

import argparse
import os
import re
import subprocess
import sys
import time

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\{")
WINNER = re.compile(r"Player (\d) has Quorvane")
# What each table key brings, as Orca says it.
PLACE = re.compile(r"^(Stock|Reserve|Row [123]): ")
FIT = re.compile(r" to pile \d+| fits nowhere|^Nothing to pick up here")
LAY = re.compile(r" laid on pile \d+| back to ")
HOME = re.compile(r" back to ")
STOCK = re.compile(r"^Stock: ")
# The reserve, the rows, the stock, as their digits.
PLACES = ["2", "3", "4", "5", "1"]
CARD = re.compile(r"(blue|red|green|yellow) (\d+)", re.IGNORECASE)


def card_in(text):
    """(colour, value) of the first card named in `text`, or None."""
    m = CARD.search(text or "")
    return (m.group(1).lower(), int(m.group(2))) if m else None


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
                    # Orca ends any other Orca of the same user as it starts.
                    raise SystemExit("Orca is gone (another Orca started?)")
                return None
            time.sleep(0.02)


class Player:
    def __init__(self, ear, listen, key_wait, trace, plain):
        self.ear = ear
        self.plain = plain
        self.todo = set(PLACES)  # places whose card may fit now
        self.mine = {}  # digit: (colour, value) heard there, None if empty
        self.cursor = None  # the digit of the place under the cursor
        self.listen = listen
        self.key_wait = key_wait
        self.trace = trace
        self.keys = self.cards = self.turns = self.bounces = self.unheard = 0
        self.began = time.monotonic()

    def press(self, key, pattern):
        """Presses a table key and listens to what it brought: the sentence,
        or None when Orca said nothing for it in time."""
        start = self.start = len(self.ear.heard)
        subprocess.run(["xdotool", "key", key], check=True)
        self.keys += 1
        said = self.ear.wait(start, pattern, self.key_wait)
        if self.trace:
            print(f"{time.monotonic() - self.began:7.1f} s  {key:7} {said}", flush=True)
        if said is None:
            self.unheard += 1
            return ""
        time.sleep(self.listen)
        return said

    def lay_from(self, place):
        """True if the card at `place` was laid."""
        if self.cursor == place and place == "1" and self.mine.get("1"):
            return self.fit("1")  # the turn of the stock said its card
        here = self.press(place, PLACE)
        self.cursor = place
        self.mine[place] = card_in(here)
        if not self.mine[place]:
            return False
        return self.fit(place)

    def fit(self, place):
        """F, and Enter where it says the card fits; True if it was laid."""
        fit = self.press("f", FIT)
        if " to pile " in fit:
            self.cursor = None
            laid = self.press("Return", LAY)
            if " laid on pile " in laid:
                self.cards += 1
                self.laid(place, card_in(laid))
                return True
            self.bounces += 1
            self.todo = set(PLACES)
            return False
        if not fit:
            # Unheard: the card may still be in hand.
            self.press("Escape", HOME)
            self.todo.add(place)
        return False

    def laid(self, place, card):
        """After its own card: the place it came from shows another, a row
        took the reserve's, and a card that follows it may now fit."""
        self.todo |= {place} | self.following([card])
        if place in ("3", "4", "5"):
            self.todo.add("2")
        self.mine[place] = None
        if self.plain:
            self.todo = set(PLACES)

    def following(self, laid):
        """The places whose card follows one of `laid` (or is unknown)."""
        return {p for p in PLACES
                if self.mine.get(p) is None or any(
                    c and c[0] == self.mine[p][0] and c[1] + 1 == self.mine[p][1] for c in laid)}

    def turn(self):
        """Tries the next place that may have changed, or turns the stock."""
        for place in PLACES:
            if place in self.todo:
                self.todo.discard(place)
                self.lay_from(place)
                return
        stock = self.press("space", STOCK)
        self.turns += 1
        # The sentence may come as one utterance or two.
        said = " ".join(self.ear.heard[self.start:])
        laid = said.split("Laid:", 1)[1] if "Laid:" in said else ""
        self.mine["1"] = card_in(stock.split(" Laid:")[0])
        self.todo = {"1"} | self.following([card_in(c) for c in laid.split(",")])
        if self.plain:
            self.todo = set(PLACES)


def play_round(args, ear):
    game = subprocess.Popen([args.game], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        start = len(ear.heard)
        if ear.wait(start, re.compile(r"^Card table canvas"), 60) is None:
            raise SystemExit("the table was never heard taking the focus")
        subprocess.run(["xdotool", "key", f"ctrl+{args.level}"], check=True)
        time.sleep(0.5)
        ear.winner = None
        player = Player(ear, args.listen, args.key_wait, args.trace, args.plain)
        subprocess.run(["xdotool", "key", "F2"], check=True)
        player.began = time.monotonic()
        # Orca says nothing of "Piles: none." at the deal: the key is pressed
        # for the game to tell what is laid from now on, not to be heard.
        subprocess.run(["xdotool", "key", "p"], check=True)
        player.keys += 1
        ended = False
        deadline = player.began + args.deadline
        try:
            while time.monotonic() < deadline:
                player.turn()
        except RoundOver:
            ended = True
        seconds = time.monotonic() - player.began
        return {
            "ended": ended,
            "winner": ear.winner if ended else 0,
            "cards": player.cards,
            "keys": player.keys,
            "turns": player.turns,
            "bounces": player.bounces,
            "unheard": player.unheard,
            "seconds": seconds,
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
    parser.add_argument("--plain", action="store_true",
                        help="walk every place after every turn of the stock")
    parser.add_argument("--trace", action="store_true")
    parser.add_argument("--orca", type=int, default=0, help="the process speaking into LOG")
    args = parser.parse_args()

    ear = Ear(args.log, args.orca)
    won = cards = keys = 0
    seconds = 0.0
    ok = True
    for n in range(1, args.rounds + 1):
        r = play_round(args, ear)
        winner = {0: "none (not ended)", 1: "the human"}.get(r["winner"], f"CPU {r['winner'] - 1}")
        print(f"round {n} level {args.level}: winner {winner}; {r['cards']} cards laid, "
              f"{r['keys']} keys ({r['turns']} turns of the stock), {r['bounces']} bounced, "
              f"{r['unheard']} keys unheard, {r['seconds']:.0f} s", flush=True)
        won += r["winner"] == 1
        cards += r["cards"]
        keys += r["keys"]
        seconds += r["seconds"]
        if not r["ended"] or r["cards"] < args.min_cards:
            ok = False
    per = max(cards, 1)
    print(f"level {args.level}: {won} of {args.rounds} rounds won, "
          f"{keys / per:.1f} keys a card, {seconds / per:.1f} s a card "
          f"({cards} cards, {keys} keys, {seconds:.0f} s)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
