"""One frame of the exported model, as fmtoobj writes it: a Wavefront OBJ whose
faces are grouped by FlexModel mesh node ("g Node10 framename").

The .fm keeps pose axes (the character faces +x, its left on +y, up +z), so
the vertices need no change of axes to stand beside the capture.
"""

from dataclasses import dataclass

import numpy as np

# Mesh nodes by the body side they carry, as the Mesh Nodes dialog names them:
# 5 right arm, 6 right palm, 7 right grip, 13 right leg; 10 left arm,
# 11 left palm, 12 left bow/grip, 14 left leg. The others are the torso, the
# head and the weapons.
_LEFT_NODES = {10, 11, 12, 14}
_RIGHT_NODES = {5, 6, 7, 13}
# fmtoobj's group name of each node: "Node<n>", except node 14, "Node41".
_NODE_OF_GROUP = {("Node41" if node == 14 else f"Node{node}"): node for node in range(16)}


@dataclass
class PosedMesh:
    vertices: np.ndarray    # (n, 3), pose axes
    triangles: np.ndarray   # (m, 3) vertex indices
    sides: list             # 'left', 'right' or 'centre' for each triangle


def _side_of_group(name):
    node = _NODE_OF_GROUP.get(name, -1)
    if node in _LEFT_NODES:
        return "left"
    if node in _RIGHT_NODES:
        return "right"
    return "centre"


def read_posed_mesh(path):
    vertices, triangles, sides = [], [], []
    side = "centre"
    with open(path, encoding="utf-8", errors="replace") as file:
        for line in file:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "v":
                vertices.append([float(value) for value in fields[1:4]])
            elif fields[0] == "g":
                side = _side_of_group(fields[1]) if len(fields) > 1 else "centre"
            elif fields[0] == "f":
                corners = [int(field.split("/")[0]) for field in fields[1:]]
                # 1-based, or negative from the end of the list so far.
                corners = [c - 1 if c > 0 else len(vertices) + c for c in corners]
                for k in range(1, len(corners) - 1):  # a polygon as a fan
                    triangles.append((corners[0], corners[k], corners[k + 1]))
                    sides.append(side)
    vertices = np.array(vertices, dtype=float).reshape(-1, 3)
    triangles = np.array(triangles, dtype=int).reshape(-1, 3)
    if triangles.size and (triangles.min() < 0 or triangles.max() >= len(vertices)):
        raise ValueError(f"{path}: a face names a vertex the file does not have")
    return PosedMesh(vertices, triangles, sides)


def lowest_height(path):
    """The lowest z of a Wavefront OBJ's vertices: where a model in its rest
    stance has its soles."""
    lowest = None
    with open(path, encoding="utf-8", errors="replace") as file:
        for line in file:
            fields = line.split()
            if len(fields) >= 4 and fields[0] == "v":
                z = float(fields[3])
                lowest = z if lowest is None else min(lowest, z)
    if lowest is None:
        raise ValueError(f"{path}: no vertices")
    return lowest
