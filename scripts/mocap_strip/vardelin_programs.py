"""Running vardelin-batch and fmtoobj in a work directory: the capture made
into an animated model, and single frames of it taken back out as OBJ."""

import re
import subprocess
from dataclasses import dataclass
from pathlib import Path

# Pose names are this prefix and the pose's number, 1 for the first
# converted frame.
POSE_PREFIX = "f"


class ProgramError(Exception):
    """A program failed; the message holds what it said."""


@dataclass
class AnimatedModel:
    fm_path: Path
    root_scale: float   # capture units to ours, as the conversion chose it
    poses: int


def _run(command, work):
    result = subprocess.run(command, cwd=work, capture_output=True, text=True)
    if result.returncode != 0:
        said = (result.stderr.strip() or result.stdout.strip()).splitlines()[-5:]
        raise ProgramError(f"{Path(command[0]).name} failed (exit {result.returncode}):\n" + "\n".join(said))
    return result.stdout


def export_animated_model(batch, model, capture, step, frame_range, work):
    """Rigs `model` (Guess Bindings over every triangle, Make Poseable),
    converts the capture and exports the model with one frame per pose."""
    work = Path(work)
    spz, fm = work / "capture.spz", work / "capture.fm"
    conversion = ["--convert-bvh", str(capture), str(spz), "--step", str(step), "--prefix", POSE_PREFIX]
    if frame_range:
        conversion += ["--range", frame_range]
    output = _run([str(batch), "--startup-dir", str(work), "--open", str(model),
                   "--select-all", "--guess-bindings", "--make-poseable",
                   *conversion, "--export", str(fm), "--poses", str(spz)], work)
    scale = re.search(r"root scale ([0-9.eE+-]+)", output)
    wrote = re.search(r"wrote ([0-9,]+) poses", output)
    if not scale or not wrote:
        raise ProgramError("vardelin-batch did not report the root scale and the poses it wrote")
    return AnimatedModel(fm, float(scale.group(1)), int(wrote.group(1).replace(",", "")))


def extract_frame(fmtoobj, fm_path, pose_number, work):
    """Writes the model's frame for pose `pose_number` as OBJ; returns its path."""
    output = _run([str(fmtoobj), "/f", f"{POSE_PREFIX}{pose_number}", str(fm_path)], work)
    wrote = re.search(r"^Wrote: (.+)$", output, re.MULTILINE)
    if not wrote:
        raise ProgramError(f"fmtoobj wrote no file for frame {POSE_PREFIX}{pose_number}")
    return Path(work) / wrote.group(1).strip()
