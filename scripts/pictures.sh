#!/usr/bin/env bash
# Draws the README's pictures again from the build, so that they show what
# this build draws: the editor, the three network views, the capture handle
# with a take ready and the demo's piano roll.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MUR_BUILD_DIR:-$root/build}"
docs="$root/docs"

bash "$root/scripts/build.sh" --target mur-render --target mur-make-presets >&2
render="$build/tools/mur-render"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$render" --snapshot "$docs/editor.png" --size 2156x1078 -o "$scratch/editor.mid" >/dev/null
for view in activity map topology; do
    "$render" --snapshot "$docs/view-$view.png" --view "$view" --steps 36 --set hiddenSize=12 --set softmaxGain=3 \
        -o "$scratch/$view.mid" >/dev/null
done
"$render" --snapshot "$docs/capture.png" --size 2156x1078 --area 300,56,478,120 --steps 64 -o "$scratch/capture.mid" >/dev/null
"$render" --plot "$docs/demo-roll.png" -o "$scratch/demo.mid" >/dev/null
"$render" --snapshot "$docs/lock.png" --size 2156x1078 --area 600,56,180,30 --set Lock=on --steps 80 -o "$scratch/lock.mid" >/dev/null
"$render" --snapshot "$docs/groove.png" --size 2156x1078 --area 300,56,478,483 --accents --preset "Swung Sixteenths" \
    -o "$scratch/groove.mid" >/dev/null
# Teaching: the mark in the Engine panel, and the demo played in the taught style.
"$build/tools/mur-make-presets" "$scratch/presets" --clips "$scratch/clips" >/dev/null
"$render" --snapshot "$docs/teach.png" --size 2156x1078 --area 20,56,270,200 --view map --steps 48 \
    --teach "$scratch/clips/Broken Thirds.mid" -o "$scratch/teach.mid" >/dev/null
"$render" --defaults --teach "$scratch/clips/Broken Thirds.mid" --plot "$docs/teach-roll.png" -o "$scratch/teach-roll.mid" >/dev/null
# The preset menu, opened with a right-click in a real window (on a private
# X server the window tests start themselves).
cmake --build "$build" --target mur_window_tests >&2
(cd "$root" && MUR_MENU_CAPTURE=docs/preset-menu.png "$build/tests/mur_window_tests" \
    --gtest_filter='EditorWindow.ARightClickOnThePresetNameOpensTheMenuAndLoadsAFactoryPreset' >/dev/null)
echo "pictures: docs/editor.png, docs/view-{activity,map,topology}.png, docs/capture.png, docs/demo-roll.png, docs/groove.png, docs/lock.png, docs/teach.png, docs/teach-roll.png, docs/preset-menu.png"
