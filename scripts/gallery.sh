#!/usr/bin/env bash
# Makes the gallery of figures for lessons: docs/gallery.md and
# docs/gallery.ru.md, a grid of the sixteen frames for multiplier 1 to 4
# (down) and phase index 0 to 3 (across), each frame drawn by xyscope-render
# into docs/gallery/m<M>-p<P>.png. Everything comes from the one table below;
# edit it and run this script again, never the pages or pictures by hand.
#   bash scripts/gallery.sh [--render XYSCOPE_RENDER] [--out DIR]
# Without --render it builds xyscope-render into build-gallery/; --out writes
# the pages and pictures under DIR instead of docs/ (the check in
# tests/gallery compares such a fresh copy with the committed one).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

render=""
out="$XYSCOPE_ROOT/docs"
while [ $# -gt 0 ]; do
  case "$1" in
    --render) [ $# -ge 2 ] || xyscope_fail "--render needs a path"; render="$2"; shift 2 ;;
    --out) [ $# -ge 2 ] || xyscope_fail "--out needs a folder"; out="$2"; shift 2 ;;
    *) xyscope_fail "usage: scripts/gallery.sh [--render XYSCOPE_RENDER] [--out DIR]" ;;
  esac
done

# multiplier | phase index | keys from the start | caption | подпись
table=$(cat <<'TABLE'
1|0||A circle: equal frequencies, and Y a quarter period ahead, since Y is drawn with the cosine (phase difference 90°).|Окружность: частоты равны, сигнал Y опережает X на четверть периода — он строится по косинусу (сдвиг фаз 90°).
1|1|Up|An ellipse leaning to the right: phase difference 120°.|Эллипс, наклонённый вправо: сдвиг фаз 120°.
1|2|Up Up|A narrower ellipse, nearly a line: phase difference 150°.|Более узкий эллипс, почти отрезок: сдвиг фаз 150°.
1|3|Up Up Up|A straight line: the signals are in antiphase (180°). The screen's y grows downward, so it rises to the right.|Отрезок прямой: сигналы в противофазе (180°). Ось y экрана направлена вниз, поэтому отрезок идёт вправо вверх.
2|0|Left|A parabola, traced there and back: Y has twice the frequency of X.|Парабола, которую луч проходит туда и обратно: частота Y вдвое выше частоты X.
2|1|Left Up|The parabola opens into two loops that cross near the bottom.|Парабола раскрывается в две петли, которые пересекаются внизу.
2|2|Left Up Up|A lopsided figure eight: the crossing has risen, but is still below the centre.|Несимметричная восьмёрка: точка пересечения поднялась, но ещё ниже центра.
2|3|Left Up Up Up|A figure eight on its side, crossing at the centre. It touches the top twice and each side once: frequencies 2 : 1.|Лежащая восьмёрка с пересечением в центре. Верхней стороны она касается дважды, боковой — один раз: частоты относятся как 2 : 1.
3|0|Left Left|Three arches: the figure touches the top three times and each side once, so the frequencies are 3 : 1.|Три арки: фигура касается верхней стороны три раза, боковой — один раз, значит, частоты относятся как 3 : 1.
3|1|Left Left Up|The same 3 : 1 figure, skewed by the phase.|Та же фигура 3 : 1, перекошенная сдвигом фаз.
3|2|Left Left Up Up|Skewed further: the loops flatten towards a single curve.|Перекос сильнее: петли сплющиваются, приближаясь к одной кривой.
3|3|Left Left Up Up Up|An open S-shaped curve, a cubic, traced there and back.|Разомкнутая S-образная кривая — кубическая парабола; луч проходит её туда и обратно.
4|0|Left Left Left|An open M-shaped curve, traced there and back: Y has four times the frequency of X.|Разомкнутая кривая в форме буквы М, луч проходит её туда и обратно: частота Y вчетверо выше частоты X.
4|1|Left Left Left Up|The M splits into two strands that cross each other.|Буква М раздваивается на две пересекающиеся ветви.
4|2|Left Left Left Up Up|A closed figure touching the top four times: frequencies 4 : 1.|Замкнутая фигура касается верхней стороны четыре раза: частоты относятся как 4 : 1.
4|3|Left Left Left Up Up Up|Four lobes side by side, symmetric: the clearest picture of 4 : 1.|Четыре симметричные петли в ряд: отношение 4 : 1 здесь видно лучше всего.
TABLE
)

if [ -z "$render" ]; then
  xyscope_install "${XYSCOPE_PACKAGES[@]}"
  dir="$XYSCOPE_ROOT/build-gallery"
  log="$(mktemp)"
  trap 'rm -f "$log"' EXIT
  cmake -S "$XYSCOPE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DXYSCOPE_TESTS=OFF -DXYSCOPE_BENCHMARKS=OFF \
    >"$log" 2>&1 || { tail -20 "$log" >&2; xyscope_fail "cmake configuration failed"; }
  cmake --build "$dir" --target xyscope-render -j "$(nproc)" >"$log" 2>&1 ||
    { grep -E "error|Error" "$log" | head -20 >&2; xyscope_fail "building xyscope-render failed"; }
  render="$dir/xyscope-render"
fi
[ -x "$render" ] || xyscope_fail "no xyscope-render at $render"
mkdir -p "$out/gallery" || xyscope_fail "cannot make $out/gallery"

# The keys as a reader presses them: arrows for the arrow keys.
arrows() {
  local key marks=()
  for key in $1; do
    case "$key" in
      Left) marks+=("←") ;;
      Right) marks+=("→") ;;
      Up) marks+=("↑") ;;
      Down) marks+=("↓") ;;
      *) marks+=("$key") ;;
    esac
  done
  echo "${marks[*]}"
}

declare -A cell_en cell_ru
while IFS='|' read -r m p keys en ru; do
  png="$out/gallery/m$m-p$p.png"
  # shellcheck disable=SC2086  # the keys are words
  labels=$("$render" $keys --out "$png") || xyscope_fail "xyscope-render $keys failed"
  # The table's keys must reach the figure that its row names.
  grep -q "Y: 100 SIN(${m}f+${p}\*PI/12)\$" <<<"$labels" ||
    xyscope_fail "the keys \"$keys\" do not give multiplier $m and phase $p: $labels"
  shown=$(arrows "$keys")
  image="[<img src=\"gallery/m$m-p$p.png\" width=\"200\" alt=\"m = $m, p = $p\">](gallery/m$m-p$p.png)"
  # shellcheck disable=SC2034  # read through grid's name reference
  cell_en[$m$p]="$image<br>${shown:-no key}<br>$en"
  # shellcheck disable=SC2034
  cell_ru[$m$p]="$image<br>${shown:-без нажатий}<br>$ru"
done <<<"$table"

# The grid, one row per multiplier.
grid() {
  local -n cells=$1
  local m p row
  echo "|   | p = 0 | p = 1 (π/6) | p = 2 (π/3) | p = 3 (π/2) |"
  echo "|---|---|---|---|---|"
  for m in 1 2 3 4; do
    row="| **m = $m** |"
    for p in 0 1 2 3; do row+=" ${cells[$m$p]} |"; done
    echo "$row"
  done
}

{
  cat <<'EOF'
<!-- Made by scripts/gallery.sh from its table; edit that and run it again. -->
# A gallery of figures

[По-русски: gallery.ru.md](gallery.ru.md) · [README](../README.md)

Sixteen figures for a lesson on Lissajous figures, each the frame that
xyscope shows, at the default amplitude of 100 pixels. Down the table the
frequency multiplier of Y goes from 1 to 4 (the Left key, ←, raises it),
across it the phase index goes from 0 to 3 (the Up key, ↑, adds π/6). Under
each frame are the keys that reach it from the start, and what the figure
is. A homework question writes itself: show a frame and ask for its ratio
and phase.

The figure follows from the two signals, with t running over one period:

X = 100·sin t,  Y = 100·cos(m·t + p·π/6)

where m is the multiplier and p the phase index. Two things in the labels
under each frame need a word for the class: both lines read `SIN(`, while Y
is drawn with the cosine, and the phase is written as `p*PI/12`, while one
step is π/6. That is why the figure at the start is a circle and not a line;
[the README explains it](../README.md#what-the-labels-say-and-what-the-figure-does).
To read the ratio of the frequencies off a closed figure, count where it
touches the top edge and where it touches a side: 3 and 1 make 3 : 1. The
screen's y grows downward, so each figure is the textbook's turned upside
down.

EOF
  grid cell_en
} >"$out/gallery.md"

{
  cat <<'EOF'
<!-- Сделано scripts/gallery.sh по его таблице; правьте её и запускайте скрипт заново. -->
# Альбом фигур

[In English: gallery.md](gallery.md) · [README](../README.ru.md)

Шестнадцать фигур Лиссажу для урока — каждая точь-в-точь такая, какой её
показывает xyscope, при амплитуде по умолчанию 100 пикселей. Сверху вниз
множитель частоты сигнала Y растёт от 1 до 4 (его увеличивает клавиша ←),
слева направо номер фазы растёт от 0 до 3 (клавиша ↑ прибавляет π/6). Под каждым кадром — клавиши, которыми до него дойти от
запуска, и что это за фигура. По ним легко составить домашнее задание:
покажите кадр и спросите, при каком отношении частот и каком сдвиге фаз
он получается.

Фигуру образуют два сигнала; t пробегает один период:

X = 100·sin t,  Y = 100·cos(m·t + p·π/6),

где m — множитель, p — номер фазы. Две особенности подписей под кадром
стоит объяснить классу: в обеих строках написано `SIN(`, хотя сигнал Y
строится по косинусу, а фаза записана как `p*PI/12`, хотя один шаг равен
π/6. Поэтому при запуске на экране окружность, а не отрезок;
[подробнее — в README](../README.ru.md#что-означают-подписи-и-как-строится-фигура).
Отношение частот по замкнутой фигуре находят так: считают, сколько раз она
касается верхней стороны описанного прямоугольника и сколько — боковой;
3 и 1 дают 3 : 1. Ось y
экрана направлена вниз, поэтому каждая фигура перевёрнута по сравнению с
учебником.

EOF
  grid cell_ru
} >"$out/gallery.ru.md"

total=$(du -cb "$out"/gallery/m*-p*.png | tail -1 | cut -f1)
echo "xyscope: wrote $out/gallery.md, $out/gallery.ru.md and 16 frames ($(((total + 512) / 1024)) KB)"
