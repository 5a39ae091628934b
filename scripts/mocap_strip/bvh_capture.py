"""A BVH motion capture: its hierarchy, its motion and forward kinematics.

A joint's rotation is the product of its rotation channels in the order its
CHANNELS line lists them (right-handed rotations, vectors as columns); its
position channels add to its offset. World placement, parent before child:
    position(j) = position(parent) + rotation(parent) @ (offset + translation)
    rotation(j) = rotation(parent) @ rotation channels of j
An End Site is placed by its offset from its joint and has no channels.

Positions come out in pose axes: BVH files are y-up with their characters
facing +z and their left on +x; pose axes face +x with the left on +y and up
+z, so (x, y, z) becomes (z, x, y), a proper rotation.
"""

import re
from dataclasses import dataclass, field

import numpy as np

_AXES = {"X": 0, "Y": 1, "Z": 2}
_FOOT_NAME = re.compile(r"foot|toe|ankle", re.IGNORECASE)


class BvhError(Exception):
    """The file is not a BVH capture this reader can place."""


@dataclass
class BvhJoint:
    name: str
    parent: int                      # index of the parent joint, -1 for a root
    offset: np.ndarray               # (3,), the file's axes
    channels: list = field(default_factory=list)  # ("position"|"rotation", axis 0..2)
    first_column: int = 0            # column of its first channel in a frame row
    end_site: bool = False


@dataclass
class BvhCapture:
    joints: list
    frames: np.ndarray               # (frame count, channel count)
    frame_time: float

    @property
    def frame_count(self):
        return self.frames.shape[0]

    def sides(self):
        """'left', 'right' or 'centre' for each joint, from its name (Left..,
        Right.., or L/R before a capital: LHipJoint, RThumb); an End Site
        takes its joint's side."""
        result = []
        for joint in self.joints:
            if joint.end_site:
                result.append(result[joint.parent])
            elif re.match(r"Left|L[A-Z]", joint.name):
                result.append("left")
            elif re.match(r"Right|R[A-Z]", joint.name):
                result.append("right")
            else:
                result.append("centre")
        return result

    def foot_joints(self):
        """Indices of the joints that stand on the floor: feet, ankles, toes
        and their End Sites; every joint when the names show none."""
        feet = []
        for index, joint in enumerate(self.joints):
            named = self.joints[joint.parent].name if joint.end_site else joint.name
            if _FOOT_NAME.search(named):
                feet.append(index)
        return feet or list(range(len(self.joints)))

    def root_index(self):
        return next(i for i, joint in enumerate(self.joints) if joint.parent < 0)

    def place(self, frame_indices):
        """Joint positions and rotations in the given frames (0-based).

        Returns positions (frames, joints, 3) in pose axes and rotations
        (frames, joints, 3, 3) in the file's axes."""
        values = self.frames[np.asarray(frame_indices, dtype=int)]
        count = values.shape[0]
        positions = np.zeros((count, len(self.joints), 3))
        rotations = np.zeros((count, len(self.joints), 3, 3))
        for j, joint in enumerate(self.joints):
            translation = np.broadcast_to(joint.offset, (count, 3)).copy()
            rotation = np.broadcast_to(np.eye(3), (count, 3, 3)).copy()
            for k, (kind, axis) in enumerate(joint.channels):
                column = values[:, joint.first_column + k]
                if kind == "position":
                    translation[:, axis] += column
                else:
                    rotation = rotation @ _axis_rotations(axis, column)
            if joint.parent < 0:
                positions[:, j] = translation
                rotations[:, j] = rotation
            else:
                parent_rotation = rotations[:, joint.parent]
                positions[:, j] = positions[:, joint.parent] + np.einsum(
                    "fab,fb->fa", parent_rotation, translation)
                rotations[:, j] = parent_rotation @ rotation
        return positions[..., [2, 0, 1]], rotations


def _axis_rotations(axis, degrees):
    """Right-handed rotations about one axis, one per angle: (n, 3, 3)."""
    radians = np.radians(degrees)
    c, s = np.cos(radians), np.sin(radians)
    r = np.zeros((len(radians), 3, 3))
    a, b = [(1, 2), (2, 0), (0, 1)][axis]
    r[:, axis, axis] = 1.0
    r[:, a, a] = c
    r[:, a, b] = -s
    r[:, b, a] = s
    r[:, b, b] = c
    return r


def read_bvh(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        text = file.read()
    head, marker, motion = text.partition("MOTION")
    if not marker:
        raise BvhError(f"{path}: no MOTION section")
    joints, channel_count = _read_hierarchy(path, head.split())
    frames, frame_time = _read_motion(path, motion, channel_count)
    return BvhCapture(joints, frames, frame_time)


def _read_hierarchy(path, tokens):
    joints = []
    stack = []            # open blocks: joint index
    pending = None        # a joint whose opening brace is next
    channel_count = 0
    i = 0

    def number(k):
        try:
            return float(tokens[k])
        except (IndexError, ValueError):
            raise BvhError(f"{path}: expected a number after {tokens[i]}") from None

    while i < len(tokens):
        token = tokens[i]
        if token in ("ROOT", "JOINT"):
            if i + 1 >= len(tokens):
                raise BvhError(f"{path}: {token} without a name")
            parent = stack[-1] if stack else -1
            if token == "JOINT" and parent < 0:
                raise BvhError(f"{path}: JOINT {tokens[i + 1]} outside a ROOT")
            joints.append(BvhJoint(tokens[i + 1], parent, np.zeros(3)))
            pending = len(joints) - 1
            i += 2
        elif token == "End":
            if not stack or i + 1 >= len(tokens) or tokens[i + 1] != "Site":
                raise BvhError(f"{path}: misplaced End")
            joints.append(BvhJoint("End Site", stack[-1], np.zeros(3), end_site=True))
            pending = len(joints) - 1
            i += 2
        elif token == "{":
            if pending is None:
                raise BvhError(f"{path}: a brace without a joint")
            stack.append(pending)
            pending = None
            i += 1
        elif token == "}":
            if not stack:
                raise BvhError(f"{path}: unbalanced braces")
            stack.pop()
            i += 1
        elif token == "OFFSET":
            if not stack:
                raise BvhError(f"{path}: OFFSET outside a joint")
            joints[stack[-1]].offset = np.array([number(i + 1), number(i + 2), number(i + 3)])
            i += 4
        elif token == "CHANNELS":
            if not stack or joints[stack[-1]].end_site:
                raise BvhError(f"{path}: CHANNELS outside a joint")
            joint = joints[stack[-1]]
            count = int(number(i + 1))
            names = tokens[i + 2:i + 2 + count]
            if len(names) != count:
                raise BvhError(f"{path}: CHANNELS of {joint.name} cut short")
            joint.first_column = channel_count
            for name in names:
                match = re.fullmatch(r"([XYZ])(position|rotation)", name)
                if not match:
                    raise BvhError(f"{path}: unknown channel {name} of {joint.name}")
                joint.channels.append((match.group(2), _AXES[match.group(1)]))
            channel_count += count
            i += 2 + count
        else:
            i += 1  # HIERARCHY and anything the reader does not need
    if stack or not joints:
        raise BvhError(f"{path}: the hierarchy is incomplete")
    return joints, channel_count


def _read_motion(path, motion, channel_count):
    match = re.match(r"\s*Frames:\s*(\d+)\s*Frame\s+Time:\s*(\S+)", motion)
    if not match:
        raise BvhError(f"{path}: expected Frames and Frame Time after MOTION")
    frame_count, frame_time = int(match.group(1)), float(match.group(2))
    try:
        values = np.array(motion[match.end():].split(), dtype=float)
    except ValueError:
        raise BvhError(f"{path}: a frame holds something that is not a number") from None
    if frame_count < 1 or values.size < frame_count * channel_count:
        raise BvhError(f"{path}: {frame_count} frames announced, fewer in the file")
    return values[:frame_count * channel_count].reshape(frame_count, channel_count), frame_time
