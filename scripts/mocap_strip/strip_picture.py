"""The picture: for each chosen frame a panel with the exported model and, beside
it, the capture's stick figure, both seen from the same side in an
orthographic view with no tilt, so that the floor is one horizontal line.
Body parts of the character's left are blue, of its right red, in the mesh
and in the stick figure alike."""

import io
import math
from dataclasses import dataclass

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.collections import LineCollection, PolyCollection  # noqa: E402
from PIL import Image  # noqa: E402

_MESH_COLOURS = {"centre": (0.80, 0.77, 0.72), "left": (0.58, 0.70, 0.92), "right": (0.93, 0.62, 0.56)}
_STICK_COLOURS = {"centre": "#3a3a3a", "left": "#1f5fbf", "right": "#c0392b"}
_PANEL_HEIGHT = 2.6      # inches
_WIDEST_FIGURE = 13.0    # inches; a wider strip is drawn smaller
_DPI = 100


@dataclass
class StickFigure:
    parents: list          # parent joint index, -1 for the root
    sides: list            # 'left', 'right' or 'centre' per joint


@dataclass
class Panel:
    frame_number: int      # in the capture, counted from 1
    mesh: object           # PosedMesh
    joints: np.ndarray     # (joints, 3) the capture in our units and place


class View:
    """Looking horizontally at the origin from the direction `azimuth`
    (radians about +z from +x). Screen right is the view direction x up
    (right-handed axes), screen up is +z."""

    def __init__(self, azimuth):
        self.toward_camera = np.array([math.cos(azimuth), math.sin(azimuth), 0.0])
        self.right = np.array([-math.sin(azimuth), math.cos(azimuth), 0.0])
        light = self.toward_camera + np.array([0.0, 0.0, 0.8]) - 0.5 * self.right
        self.light = light / np.linalg.norm(light)

    def screen(self, points):
        """(n, 2) screen positions and (n,) distances toward the camera."""
        return np.column_stack([points @ self.right, points[:, 2]]), points @ self.toward_camera


def _mesh_polygons(mesh, view, shift):
    screen, depth = view.screen(mesh.vertices)
    corners = mesh.vertices[mesh.triangles]
    normals = np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0])
    lengths = np.linalg.norm(normals, axis=1)
    lit = np.abs(normals @ view.light) / np.where(lengths > 0, lengths, 1.0)
    brightness = 0.45 + 0.55 * lit
    base = np.array([_MESH_COLOURS[side] for side in mesh.sides]).reshape(-1, 3)
    colours = np.clip(base * brightness[:, None], 0.0, 1.0)
    order = np.argsort(depth[mesh.triangles].mean(axis=1))  # far ones first
    polygons = screen[mesh.triangles[order]] + np.array([shift, 0.0])
    return polygons, colours[order]


def _stick_segments(figure, joints, view, shift):
    screen, depth = view.screen(joints)
    screen = screen + np.array([shift, 0.0])
    segments, colours, depths = [], [], []
    for child, parent in enumerate(figure.parents):
        if parent >= 0 and np.linalg.norm(joints[child] - joints[parent]) > 1e-6:
            segments.append([screen[parent], screen[child]])
            colours.append(_STICK_COLOURS[figure.sides[child]])
            depths.append(depth[parent] + depth[child])
    order = np.argsort(depths)
    return [segments[i] for i in order], [colours[i] for i in order], screen


def _extent(values):
    return float(values.min()), float(values.max())


def draw_strip(panels, figure, floor, view, title, subtitle, out_path):
    # One scale for every panel: the mesh at its place, the stick figure
    # shifted right of the widest mesh by a gap.
    mesh_x, stick_x, heights = [], [], [floor]
    for panel in panels:
        screen, _ = view.screen(panel.mesh.vertices)
        mesh_x.append(_extent(screen[:, 0]))
        heights += _extent(screen[:, 1])
        screen, _ = view.screen(panel.joints)
        stick_x.append(_extent(screen[:, 0]))
        heights += _extent(screen[:, 1])
    bottom, top = min(heights), max(heights)
    gap = 0.12 * (top - bottom)
    shift = max(right for _, right in mesh_x) - min(left for left, _ in stick_x) + gap
    left = min(left for left, _ in mesh_x) - gap / 2
    right = shift + max(right for _, right in stick_x) + gap / 2
    bottom, top = bottom - gap / 3, top + gap / 3

    columns = len(panels) if len(panels) <= 5 else math.ceil(len(panels) / 2)
    rows = math.ceil(len(panels) / columns)
    panel_height = _PANEL_HEIGHT
    panel_width = panel_height * (right - left) / (top - bottom)
    if columns * panel_width > _WIDEST_FIGURE:
        panel_width, panel_height = _WIDEST_FIGURE / columns, _WIDEST_FIGURE / columns / panel_width * panel_height
    label, heading, margin, between = 0.3, 0.75, 0.1, 0.15
    width = columns * panel_width + (columns - 1) * between + 2 * margin
    height = rows * (panel_height + label) + heading
    plot = plt.figure(figsize=(width, height), dpi=_DPI)
    plot.suptitle(title, y=1 - 0.28 / height, fontsize=12)
    plot.text(0.5, 1 - 0.55 / height, subtitle, ha="center", va="center", fontsize=8.5, color="#555555")

    for index, panel in enumerate(panels):
        row, column = divmod(index, columns)
        axes = plot.add_axes([(margin + column * (panel_width + between)) / width,
                              1 - (heading + (row + 1) * panel_height + row * label) / height,
                              panel_width / width, panel_height / height])
        axes.set_xlim(left, right)
        axes.set_ylim(bottom, top)
        axes.set_aspect("equal")
        axes.axis("off")
        axes.axhline(floor, color="#777777", linewidth=1.0, zorder=0)
        polygons, colours = _mesh_polygons(panel.mesh, view, 0.0)
        axes.add_collection(PolyCollection(polygons, facecolors=colours, edgecolors=colours, linewidths=0.25))
        segments, colours, screen = _stick_segments(figure, panel.joints, view, shift)
        axes.add_collection(LineCollection(segments, colors=colours, linewidths=2.0, capstyle="round"))
        axes.scatter(screen[:, 0], screen[:, 1], s=4, color="#3a3a3a", zorder=3, linewidths=0)
        axes.text(0.5, 0.0, f"frame {panel.frame_number}", transform=axes.transAxes,
                  ha="center", va="top", fontsize=9)

    buffer = io.BytesIO()
    plot.savefig(buffer, format="png", dpi=_DPI, facecolor="white")
    plt.close(plot)
    # A palette keeps the file small; the picture has few distinct colours.
    image = Image.open(buffer).convert("RGB").quantize(colors=128, method=Image.Quantize.MEDIANCUT)
    image.save(out_path, optimize=True)
