#!/usr/bin/env bash
# A learner's day with Zarnok and Brivel, driven by xdotool on an X display:
# open the sample dictionary, pick a subgroup, hear a word, train from there,
# save the wrong words as a user dictionary and open it, write the background
# trainer's material, show it in Brivel, save and load the preferences.
# Every step leaves a screenshot in the shots folder and a line on stdout.
#
# Usage: tools/learner-day.sh [program folder] [shots folder]
# The program folder defaults to build/program (what ./run.sh lays out). The
# day writes into it: Zarnok.ini, Zarnok.prf, Bk__Data.lst, Data/wrong.utd.
# Uses $DISPLAY, or starts a private Xvfb when it is not set.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/program}")
shots=${2:-/tmp/learner-day}
mkdir -p "$shots"
[ -x "$program/Zarnok" ] || { echo "no $program/Zarnok: run ./run.sh or build program_folder" >&2; exit 1; }

xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
fi
# shellcheck source=audio.sh
source "$root/tools/audio.sh"
start_null_sink >/dev/null
export QT_QPA_PLATFORM=xcb

zarnok="" brivel=""
finish() {
  for pid in $brivel $zarnok; do kill -TERM "$pid" 2>/dev/null; done
  for pid in $brivel $zarnok; do wait "$pid" 2>/dev/null; done
  stop_null_sink
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
}
trap finish EXIT

step=0
failed=0
shot() {  # name, what the step showed
  step=$((step + 1))
  import -window root "$shots/$(printf %02d $step)-$1.png"
  echo "step $step ($1): $2"
  if xdotool search --onlyvisible --name "^Ошибка" >/dev/null 2>&1; then
    fail "an error box is up at step $step"
  fi
}
fail() { echo "FAILED: $*" >&2; failed=1; }
# The id of the first visible window whose name matches, waiting up to 10 s.
window() {
  local w
  for _ in $(seq 1 100); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
focus() { xdotool windowfocus "$1" 2>/dev/null; sleep 0.3; }
# Clicks at (x, y) inside window $1.
click_in() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
  sleep 0.4
}
# Types a path into the file prompt titled $1 and accepts it.
answer_prompt() {
  local p
  p=$(window "$1") || { fail "no prompt \"$1\""; return 1; }
  focus "$p"
  xdotool key ctrl+a
  xdotool type --delay 10 "$2"
  xdotool key Return
  sleep 0.8
}
# Opens Zarnok's "Файл" menu and runs its item number $1 (0 = "Открыть...").
file_menu() {
  focus "$main"
  xdotool key alt+Cyrillic_ef
  sleep 0.3
  for _ in $(seq 1 "$1"); do xdotool key Down; done
  xdotool key Return
  sleep 0.6
}
open_dictionary() {
  file_menu 0
  local d
  d=$(window "^Открыть словарь") || { fail "no open dialog"; return 1; }
  focus "$d"
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  xdotool key Return
  sleep 0.8
}

# 1. Start-up.
cd "$program" || exit 1
"$program/Zarnok" >"$shots/zarnok.log" 2>&1 &
zarnok=$!
main=$(window "^Lexorin 2005: Mnemora") || { fail "Zarnok did not start"; exit 1; }
sleep 0.5
if aph=$(xdotool search --onlyvisible --name "^Знаете ли Вы" 2>/dev/null | head -1) && [ -n "$aph" ]; then
  shot aphorism "the aphorism of the day over the main window"
  focus "$aph"
  xdotool key Escape
  sleep 0.4
fi
shot main "the main window with the sample dictionary"

# 2. Open the sample dictionary through "Открыть...".
open_dictionary "$program/Data/training.tdd"
shot opened "the sample dictionary opened through the open dialog"

# 3. A subgroup: the first group of the first topic, expanded, its first subgroup.
click_in "$main" 68 62
xdotool key Right Down
sleep 0.5
shot subgroup "a subgroup's words in the grid, the first word's sample below"

# 4. Hold a cell: the tip, and the word on the null sink.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 110)) $((Y + 253)) mousedown 1
sleep 0.6
streams=$(pactl list short sink-inputs 2>/dev/null | wc -l)
shot tip "the tip under the held cell; sound streams playing: $streams"
xdotool mouseup 1
[ "$streams" -gt 0 ] || echo "note: no sound stream seen (no PulseAudio?)"

# 5. Train from the current position, a few answers right and a few wrong, stop.
focus "$main"
xdotool key alt+Cyrillic_te
sleep 0.3
xdotool key Return Down Return
training=$(window "^Тренинг словарного") || { fail "no training dialog"; exit 1; }
focus "$training"
for answer in mother fater brother sistr; do
  xdotool type --delay 20 "$answer"
  xdotool key Down
done
sleep 0.4
shot training "four answers typed, two of them wrong"
click_in "$training" 507 303

# 6. The results; the wrong words saved as a user dictionary.
results=$(window "^Результаты тренинга") || { fail "no results dialog"; exit 1; }
sleep 0.3
shot results "the results with the wrong words"
click_in "$results" 479 133
rm -f "$program/Data/wrong.utd"
answer_prompt "^Сохранить в словарь" "$program/Data/wrong.utd"
[ -s "$program/Data/wrong.utd" ] || fail "the wrong words were not saved"
focus "$results"
xdotool key Escape
sleep 0.5

# 7. Open that dictionary.
open_dictionary "$program/Data/wrong.utd"
shot wrong-words "the user dictionary of the wrong words"

# 8. The background trainer's material for one subgroup.
open_dictionary "$program/Data/training.tdd"
focus "$main"
xdotool key alt+Cyrillic_ef
sleep 0.3
xdotool key Right Right Down Return
bk=$(window "^Материал для фонового") || { fail "no background material dialog"; exit 1; }
sleep 0.3
shot material-dialog "the background material dialog"
focus "$bk"
# The first subgroup of the first group, then "Сохранить...".
xdotool key Home Down Right Down space
sleep 0.3
shot material-checked "one subgroup checked"
xdotool key Return
sleep 0.6
rm -f "$program/Bk__Data.lst"
answer_prompt "^Сохранить данные как" "$program/Bk__Data.lst"
[ -s "$program/Bk__Data.lst" ] || fail "no Bk__Data.lst"
echo "  Bk__Data.lst: $(stat -c %s "$program/Bk__Data.lst" 2>/dev/null) bytes"

# 9. Brivel from the program folder, that list opened through its "Открыть...".
"$program/Brivel" >"$shots/brivel.log" 2>&1 &
brivel=$!
bwin=$(window "^Фоновая тренировка") || { fail "Brivel did not start"; exit 1; }
sleep 1
shot brivel "Brivel started"
click_in "$bwin" 16 33
answer_prompt "^Открыть файлы тренинга" "$program/Bk__Data.lst"
sleep 2
shot brivel-list "Brivel showing the list's words"

# 10. Save the preferences and load them back.
rm -f "$program/Zarnok.prf"
file_menu 3
[ -s "$program/Zarnok.prf" ] || fail "no Zarnok.prf"
file_menu 5
answer_prompt "^Загрузить предпочтения" "$program/Zarnok.prf"
shot preferences "preferences saved to Zarnok.prf and loaded back"

exit $failed
