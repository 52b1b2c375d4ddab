#!/usr/bin/env bash
# The whole path of a ventral photograph through the real program on a 1366 x 768 desktop with a
# window manager (Xvfb and Openbox), driven by xdotool as a clinician would click: a new client, a new
# exam, the photograph imported, its points placed in "Pontos" mode by clicking where the markers
# are, the floor and plumb line dragged, the panel's boxes filled from the points, "Avaliar", and the
# "Análise Angular" printout previewed and exported to PDF. A screenshot of the whole screen after
# each step goes into FOLDER; the values stored and the PDF are checked at the end. With --detect the
# points and references come from "Detectar pontos" (one click, the wall grid's 5 cm square set on
# the workstation) instead of being clicked one by one.
#   tools/desktop-points-walkthrough.sh [--detect] [BUILD] [FOLDER]
# Needs the targets Aprumeta, aprumeta-setup and aprumeta-demo-photograph. Not part of `make test`.
set -euo pipefail
detect=
if [[ ${1:-} == --detect ]]; then detect=1; shift; fi
build=$(realpath "${1:-build}")
folder=${2:-/tmp/walkthrough}
bin=$build/bin
for p in Aprumeta aprumeta-setup aprumeta-demo-photograph; do
  [[ -x $bin/$p ]] || { echo "walkthrough: $bin/$p is not built" >&2; exit 1; }
done
rm -rf "$folder"
mkdir -p "$folder"
folder=$(realpath "$folder")

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm= app=
config=$(mktemp --suffix=.xml)
trap 'kill $app $wm $xvfb 2>/dev/null || true; rm -f "$config"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Openbox keeps a task bar's 40 pixels free at the bottom, as a desktop panel would.
cat >"$config" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
</openbox_config>
XML
openbox --config-file "$config" >/dev/null 2>&1 &
wm=$!
sleep 1

step=0
shot() {
  step=$((step + 1))
  local name
  name=$(printf '%s/%02d-%s.png' "$folder" "$step" "$1")
  import -window root "$name"
  echo "  screenshot $name"
}
fail() { import -window root "$folder/failed.png" 2>/dev/null || true; echo "FAILED: $* (screen: $folder/failed.png)" >&2; exit 1; }
# Waits for a window whose title starts with NAME and prints its id (NAME in ASCII: the titles are
# matched as the window's old-style name).
window() {
  local w
  for _ in $(seq 100); do
    w=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1) && [[ -n $w ]] && { echo "$w"; return; }
    sleep 0.1
  done
  fail "no window \"$1\""
}
# Clicks at X Y of the screen, or of a window's inside with `in WINDOW`.
click() { xdotool mousemove "$1" "$2"; sleep 0.15; xdotool click 1; sleep "${3:-0.6}"; }
click_in() { xdotool mousemove --window "$1" "$2" "$3"; sleep 0.15; xdotool click 1; sleep "${4:-0.6}"; }
# Where the photograph is on a screenshot, from its wall's colour: left, top, right, bottom.
photo_box() {
  python3 - "$1" <<'PY'
import subprocess, sys
data = subprocess.run(["convert", sys.argv[1], "ppm:-"], capture_output=True, check=True).stdout
header = data.split(b"\n", 3)
w, h = map(int, header[1].split()); px = header[3]
xs, ys = [], []
for y in range(74, 690):
    for x in range(276, 1190):
        i = (y * w + x) * 3
        if abs(px[i] - 236) <= 2 and abs(px[i + 1] - 238) <= 2 and abs(px[i + 2] - 240) <= 2:
            xs.append(x); ys.append(y)
print(min(xs), min(ys), max(xs), max(ys))
PY
}
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4
  xdotool mousemove "$x1" "$y1"; sleep 0.15; xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10)); sleep 0.03
  done
  xdotool mouseup 1; sleep 0.5
}

echo "== the store, and a ventral photograph with its markers' truth"
export APRUMETA_CONFIG=$folder/aprumeta.ini
"$bin/aprumeta-setup" create --sqlite "$folder/dados" --evaluator "CLÍNICA TESTE" 2>/dev/null
if [[ -n $detect ]]; then
  # "Tamanho do quadriculado": the demonstration's wall grid has 5 cm squares.
  python3 - "$APRUMETA_CONFIG" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
if "[Installation]" in text:
    text = text.replace("[Installation]\n", "[Installation]\nGridCm=5\n", 1)
else:
    text += "\n[Installation]\nGridCm=5\n"
open(path, "w", encoding="utf-8").write(text)
PY
fi
# The right shoulder 1.5 cm and the right iliac spine 0.8 cm lower, the head 1 cm to the left.
"$bin/aprumeta-demo-photograph" ventral "$folder/ventral.jpg" "$folder/ventral-truth.json" 1.5 0.8 1.0
"$bin/aprumeta-setup" points --view ventral "$folder/ventral.jpg" "$folder/ventral-truth.json" \
  >"$folder/expected.json" 2>/dev/null
order=$("$bin/aprumeta-setup" points --view ventral --list 2>/dev/null | cut -f1 | paste -sd,)

echo "== Aprumeta"
env -u QT_QPA_PLATFORM LANG=pt_BR.UTF-8 "$bin/Aprumeta" >"$folder/aprumeta.log" 2>&1 &
app=$!
window "Kalvatro - Aprumeta" >/dev/null
sleep 2
shot principal

echo "== a new client"
click 294 373 1.5 # Clientes
form=$(window "Cadastro de Clientes")
click_in "$form" 75 443 # Adicionar
click_in "$form" 309 53 0.3
xdotool type --delay 20 "MARIA DA SILVA TESTE"
click_in "$form" 536 53 0.3
xdotool key Home type --delay 40 "15031980"
click_in "$form" 153 103 0.8 # Sexo
click_in "$form" 56 136 0.5  # Feminino
shot cliente
click_in "$form" 426 443 1 # Confirmar
click_in "$form" 661 443 1 # Sair

echo "== a new exam"
click 173 28 2 # Aprumeta
choose=$(window "Consulta de Pacientes")
xdotool mousemove --window "$choose" 157 87 click --repeat 2 --delay 80 1
sleep 2
xdotool key alt+n
sleep 2
shot novo-exame

echo "== the photograph imported into Face Ventral"
click 100 247 1 # Face Ventral
click 71 572 1.5 # Importar
window "Abrir imagem" >/dev/null
sleep 0.5
xdotool type --delay 10 "$folder/ventral.jpg"
xdotool key Return
window "Par.*metros de grava" >/dev/null
sleep 0.5
shot importada
xdotool key Return
sleep 1.5

if [[ -n $detect ]]; then
echo "== Detectar pontos: the markers, the floor, the plumb line and the scale found"
click 140 628 4 # Detectar pontos
shot detectado
echo "1 click on Detectar pontos, no drag" >"$folder/placement.txt"
cat "$folder/placement.txt"
else
echo "== Editar, Pontos: the points clicked, the floor and plumb line dragged"
click 209 572 1 # Editar
click 1276 490 1.5 # Pontos
shot pontos
read -r left top right _ < <(photo_box "$folder/$(printf '%02d' "$step")-pontos.png")
width=$(identify -format %w "$folder/ventral.jpg")
zoom=$(python3 -c "print(($right - $left + 1) / $width)")
echo "  photograph at $left,$top, zoom $zoom"
python3 - "$folder/ventral-truth.json" "$order" "$left" "$top" "$zoom" >"$folder/placement.txt" <<'PY'
import json, subprocess, sys, time
truth = json.load(open(sys.argv[1]))
order = sys.argv[2].split(",")
ox, oy, zoom = float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
def screen(p): return round(ox + p[0] * zoom), round(oy + p[1] * zoom)
def xdo(*a): subprocess.run(["xdotool", *map(str, a)], check=True)
clicks = drags = 0
for name in order:
    x, y = screen(truth["points"][name])
    xdo("mousemove", x, y); time.sleep(0.15); xdo("click", 1); time.sleep(0.35); clicks += 1
for key in ("floor", "plumb"):
    a, b = truth[key]
    # Inside the ends, where the references are seen on the photograph.
    p = screen([a[0] + (b[0] - a[0]) * 0.1, a[1] + (b[1] - a[1]) * 0.1])
    q = screen([a[0] + (b[0] - a[0]) * 0.9, a[1] + (b[1] - a[1]) * 0.9])
    xdo("mousemove", *p); time.sleep(0.15); xdo("mousedown", 1)
    for i in range(1, 11):
        xdo("mousemove", round(p[0] + (q[0] - p[0]) * i / 10), round(p[1] + (q[1] - p[1]) * i / 10))
        time.sleep(0.03)
    xdo("mouseup", 1); time.sleep(0.4); drags += 1
print(f"{clicks} clicks on points, {drags} drags for the references")
PY
cat "$folder/placement.txt"
shot pontos-marcados

echo "== Retornar; the exam opened again"
click 1276 86 2 # Retornar
click 173 28 2  # Aprumeta
choose=$(window "Consulta de Pacientes")
xdotool mousemove --window "$choose" 157 87 click --repeat 2 --delay 80 1
sleep 2
fi
echo "== Avaliar"
click 100 247 1.5 # Face Ventral
shot exame-reaberto
read -r left top right _ < <(photo_box "$folder/$(printf '%02d' "$step")-exame-reaberto.png")
click 209 600 2 # Avaliar: the area of the photograph for the panel
shot area-da-foto
drag "$left" "$top" $((right + 1)) 722
sleep 1.5
shot painel
click 1305 562 2 # Avaliar
shot avaliado

echo "== Análise Angular previewed and exported to PDF"
click 1316 38 2 # Retornar
click 71 667 2  # Imprimir
shot configuracao-impressao
click 402 664 3 # Análise Angular
window "Visualizar Impress" >/dev/null
shot analise-angular
click 671 38 2 # PDF
window "Salvar PDF" >/dev/null
sleep 0.5
xdotool type --delay 10 "$folder/analise-angular.pdf"
xdotool key Return
sleep 3
shot pdf-gravado

echo "== checks"
[[ -s $folder/analise-angular.pdf ]] || fail "no PDF written"
qpdf --check "$folder/analise-angular.pdf" >/dev/null || fail "qpdf --check"
pdftotext -layout "$folder/analise-angular.pdf" "$folder/analise-angular.txt"
for text in "Análise Angular" "MARIA DA SILVA TESTE" "Alinhamento horizontal dos acrômios" "Acrômio Direito"; do
  grep -qF "$text" "$folder/analise-angular.txt" || fail "the PDF lacks \"$text\""
done
pdftoppm -r 100 -png -f 1 -l 1 "$folder/analise-angular.pdf" "$folder/pdf-pagina"
# The boxes stored from the clicked points against the geometry of the truth: one screen pixel at
# the fitted zoom is about 2 pixels of the photograph, 3 mm here.
sqlite3 -json "$folder/dados/FaceVentral.db" \
  "SELECT AcromioDireito, AcromioEsquerdo, CristaIliacaDireita, CristaIliacaEsquerda, Glabela,
          CinturaEscapular, CinturaEscapular_E FROM FaceVentral" >"$folder/stored.json"
python3 - "$folder/expected.json" "$folder/stored.json" <<'PY'
import json, sys
expected = json.load(open(sys.argv[1]))["values"]
stored = json.load(open(sys.argv[2]))[0]
bad = []
for column, value in expected.items():
    got = stored.get(column)
    tolerance = 0.006 if column.startswith(("Acromio", "CristaIliaca")) else 1.0
    print(f"  {column:22} truth {value:8} stored {got}")
    if got is None or abs(got - value) > tolerance: bad.append(column)
if bad: sys.exit("FAILED: boxes off the truth: " + ", ".join(bad))
PY
# "Avaliar" wrote the report text from the boxes.
report=$(sqlite3 "$folder/dados/FaceVentral.db" "SELECT ResultadoVentral FROM FaceVentral")
echo "  ResultadoVentral: $report"
acromion=$(sqlite3 "$folder/dados/FaceVentral.db" "SELECT replace(printf('%.3f', AcromioDireito), '.', ',') FROM FaceVentral")
for text in "O Acrômio direito está distanciado em $acromion mt do solo" "assimetria da cintura escapular"; do
  grep -qF "$text" <<<"$report" || fail "the report text lacks \"$text\""
done
echo "walkthrough: all passed; screenshots in $folder"
