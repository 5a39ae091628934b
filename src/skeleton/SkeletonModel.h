#pragma once
// The one model object of a run: the 38 joints and 37 bones of the fixed
// skeleton, the mesh-node switches, the imported mesh, the dividing plane,
// the generated (posed) model and the reference skeleton, with the skeleton's
// geometry and posing.
//
// Pose axes are the axes of pose records; scene axes are pose axes with x
// negated. Several megabytes: keep it on the heap.

#include <array>
#include <cstdarg>
#include <string>
#include <vector>

#include "kit/C3dScene.h"
#include "skeleton/Bone.h"
#include "skeleton/GeneratedModel.h"
#include "skeleton/GeneratedModelPosing.h"
#include "skeleton/Joint.h"
#include "skeleton/ModelOwner.h"
#include "skeleton/PoseAtSize.h"
#include "skeleton/PoseRecord.h"
#include "skeleton/ReferenceSkeleton.h"
#include "skeleton/SkeletonTables.h"

// End point and up vector of a bone turned by three angles.
struct BoneEndResult {
    Vector3 end;
    Vector3 up;
};

// The angle constants of pose capture.
constexpr double kHalfTurn = 3.1415926838;
constexpr double kFullTurn = 6.2831853676;
constexpr double kQuarterTurn = 1.5707963419;
constexpr double kThreeQuarterTurn = 4.7123890257;

// The angle of the point (x, y), with the capture's own constants.
double PlaneAngle(double x, double y);
// Brings an angle into [-kFullTurn, kFullTurn] by whole turns.
double WrapAngle(double angle);
// M = (Ry(ay) * Rz(az)) * Rx(ax) for angles in radians, each taken through
// degrees as the kit builds rotations.
C3dMatrix PoseRotation(const double angles[3]);
C3dMatrix PoseRotation(const Vec3d& angles);

// The angles of a bone whose vector (start to end joint) is `bone` and whose
// up vector is `up`, both in pose axes: PoseRotation(angles) turns +x onto the
// bone's direction and +y onto the part of `up` perpendicular to it. Also the
// three rotations that undo them, in the order they are undone (y, z, x).
struct BoneAngles {
    double ax = 0.0;
    double ay = 0.0;
    double az = 0.0;
    C3dMatrix undoY;
    C3dMatrix undoZ;
    C3dMatrix undoX;
};
BoneAngles BoneAnglesFromVectors(const Vec3d& bone, const Vec3d& up);
// The same for angles already found (bone b of a pose): the undo turns are
// computed exactly as BoneAnglesFromVectors computes them.
BoneAngles BoneAnglesOfPose(const PoseRecord& pose, int b);

class SkeletonModel {
public:
    SkeletonModel();
    ~SkeletonModel();
    SkeletonModel(const SkeletonModel&) = delete;
    SkeletonModel& operator=(const SkeletonModel&) = delete;

    void Initialise();
    void SetReferenceFrame(C3dFrame* frame);
    void SetWorkPose(const PoseRecord& pose);
    void ApplyActiveMeshNodes();
    bool CreateJoint(int j, const Vector3& where);
    bool PlaceJoint(int j, const Vector3& where);
    bool CreateBone(int b, const Vector3& upVector);
    bool UpdateBone(int b, const Vector3& upVector);

    // Walks with the cursor protocol: start at -1 and pass it back unchanged.
    bool NextJointPair(bool forward, bool enabledOnly, int& cursor, int& parent, int& joint) const;
    bool NextJointFlat(bool forward, bool enabledOnly, int& cursor, int& parent, int& joint) const;
    bool NextJoint(bool forward, bool enabledOnly, int& cursor, int& parent, int& joint) const;
    bool NextBone(bool forward, bool enabledOnly, int& cursor, int& bone) const;

    // Geometry in pose axes.
    Vector3 DefaultJointPosition(int j) const;
    static BoneEndResult BoneEnd(const Vec3d& start, const Vec3d& angles, double length);
    // Where a pose puts every joint (the root at bone 8's origin, every other
    // joint at the end of its inbound bone, turned by the pose's angles from
    // its start joint with the bone's current length) and every bone's up vector.
    void PoseSkeletonPoints(const PoseRecord& pose, Vector3 joints[kJointCount], Vector3 ups[kBoneCount]) const;
    Vector3 BoneUp(int b) const;
    // The same with no pose recorded: the skeleton as the tables build it.
    static Vector3 TableJointPosition(int j);
    static Vector3 TableBoneUp(int b);

    double BoneLength(int b) const;
    int InboundBoneOf(const Joint& joint) const { return JointInboundBone(joint.index); }
    Bone* BoneOf(const Joint& joint);
    Bone* FindBoneByShape(const C3dFrame* frame);
    Joint* FindJointByShape(const C3dFrame* frame);
    bool IsBoneShape(const C3dFrame* frame) { return FindBoneByShape(frame) != nullptr; }

    // The scene tree of the skeleton's shapes: each joint hangs under its
    // parent joint (the scene for the root, or for every joint when joints
    // are not hierarchical), each bone under its end joint, so moving a joint
    // carries everything below it.
    C3dFrame* JointParentFrame(int j) const;
    C3dFrame* BoneParentFrame(int b) const;

    // Posing.
    // Exactly what the skeleton shows: every joint's and bone's placement and
    // every bone's length. A pose record round trip is not exact (a fitted
    // skeleton's joints need not sit where its bone angles put them), so a
    // command that poses the skeleton for a while gives this back.
    struct ShownSkeleton {
        C3dTransform joints[kJointCount];
        C3dTransform bones[kBoneCount];
        double lengths[kBoneCount] = {};
    };
    ShownSkeleton SaveShownSkeleton() const;
    // Puts the skeleton back as saved; the generated model follows.
    void RestoreShownSkeleton(const ShownSkeleton& shown);
    int BuildSkeleton();
    int ApplyPose(const PoseRecord& pose);
    // The same for a run of poses in which the body parts and the imported
    // mesh stay as they are, once the generated model is up to date: only the
    // vertices the posing moves change in it.
    void ApplyPose(const PoseRecord& pose, const GeneratedModelPosing& posing);
    // A pose of an animation performed at the skeleton's own size (see
    // PoseAtSize.h): `own` holds the bone lengths the run started with.
    void PlayPose(const PoseRecord& pose, const BoneLengths& own);
    // The same for one frame of an export, whose vertices the caller poses
    // by the bones' motions returned: the skeleton is placed and the
    // reference points turned as PlayPose does, but the generated model's
    // vertices move only when they are on show (ShowsPosedGenerated).
    BoneMotions ApplyPoseForExport(const PoseRecord& pose, const GeneratedModelPosing& posing,
                                   const BoneLengths& own);
    int CapturePose(PoseRecord& pose, int makeParts);
    void LengthsFromPose(const PoseRecord& pose, double lengths[kBoneCount]) const;
    void RefitInboundBone(int j);
    // Moves joint j's shape by a delta in scene axes under the rigid-bone
    // rule: with rigid bones it slides on the sphere of its inbound bone's
    // length around the parent joint. Joints below it follow through the
    // frame tree; the inbound bone is not refitted.
    void TranslateJoint(int j, const Vec3d& delta);
    // TranslateJoint, then RefitInboundBone.
    void MoveJoint(int j, const Vec3d& delta);
    void SetRigidBones(int on) { rigidBones = on; }
    void GetBoneLengths(double lengths[kBoneCount]) const;
    void SetBoneLengths(const double lengths[kBoneCount]);
    // Before the frames of an animation: the bone lengths the body parts were
    // made with (when known), so that what the pose on show left does not
    // carry into frames whose poses keep the lengths.
    void UseBuiltLengths();
    void RestoreDefaultLengths();
    bool SetActiveMeshNodes(const int switches[kMeshNodeCount]);
    bool GetActiveMeshNodes(int switches[kMeshNodeCount]) const;
    void SetPlaneVisible(int on);
    // Moves the skeleton so that the root joint sits at the scene origin and
    // the imported model keeps its place relative to it.
    void HipsToOrigin();
    // Default lengths, then the work pose again.
    void RestoreDefaults();

    // Repaints every bone, then every joint, from its own state (walk order,
    // all elements included).
    void RepaintSkeleton();
    void ClearAllBodyParts();

    // The generated model and the reference points follow the current pose.
    int UpdateGeneratedModel();
    // Shows the generated model in place of the imported one, or the other way.
    void ShowGeneratedModel(bool on);

    // Body parts. Checks the bindings, sorts the imported mesh's vertices
    // into the bones' part vertices and builds the parts; true on success.
    // On failure `problem` holds the triangles to show the user.
    // inBuiltPose: the parts are built around the bones as they stood in
    // partsPose (when there is one) instead of as they stand now.
    bool GenerateBodyParts(TriangleSet& problem, bool inBuiltPose = false);
    // Rebuilds the parts of all active bones in the current pose; 1.
    int RegenerateBodyParts(const PoseRecord* builtPose = nullptr);

    // Binding guesses, on the imported mesh in scene placement.
    // The pool triangles that bone b's own geometry picks out: those in its
    // stretch of the body, first hit from its midpoint and facing away from
    // it. False, with `out` untouched, when there are none.
    bool InitialBoneGuess(TriangleSet& out, const TriangleSet& pool, int b);
    struct GuessGeometry;
    // The same with the mesh's triangle records and ray caster built beforehand.
    bool InitialBoneGuess(TriangleSet& out, const TriangleSet& pool, int b, const GuessGeometry& geometry);
    // The lowest pool triangle whose assigned edge neighbours (the first 5)
    // all belong to bone b alone, or -1.
    int ClaimableTriangle(int b, const TriangleSet& assigned, const TriangleSet& pool) const;
    // Seeds every active bone with its initial guess from the selection,
    // replacing its bindings, then lets the active bones grow into the rest
    // of it one triangle per pass. The selection itself is not changed.
    void GuessBindings(const TriangleSet& selection);

    int exporting = 0;
    C3dFrame* sceneFrame = nullptr;
    int poseValid = 0;
    PoseRecord workPose;
    // The pose the body parts were last generated in (when partsPoseValid):
    // the export generates them from it again, so its frames never depend on
    // the pose on show.
    int partsPoseValid = 0;
    PoseRecord partsPose;
    double partsLengths[kBoneCount] = {};  // the bone lengths then
    // The imported mesh's vertices the parts were last built from: a part
    // built again in the same pose from the same vertices would come out the
    // same, so the export keeps it without asking to overwrite it.
    std::vector<Vector3> partsMeshVertices;
    int rigidBones = 1;
    int hierarchical = 1;
    Joint joints[kJointCount];
    Bone bones[kBoneCount];
    int activeMeshNodes[kMeshNodeCount] = {};
    BodyElement importedModel;
    int normalizePoses = 0;
    PoseRecord bonePose;
    int planeVisible = 0;
    BodyElement dividingPlane;
    ModelOwner* owner = nullptr;
    int showGenerated = 0;
    GeneratedModel generatedModel;
    ReferenceSkeleton referenceSkeleton;

private:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Ask(const std::string& question);
    // Turns bone b's part vertices into its rest frame (the part-building step
    // of a capture).
    void BuildBodyPart(int b, const Vec3d& origin, const C3dMatrix& undoY, const C3dMatrix& undoZ,
                       const C3dMatrix& undoX);
    void BuildDividingPlane();
    // The skeleton's joints and bones placed as the pose has them, the bone
    // lengths taken from the pose unless Normalize Poses (or keepLengths)
    // keeps them.
    void PoseSkeleton(const PoseRecord& pose);
    void PoseSkeleton(const PoseRecord& pose, bool keepLengths);
    // The skeleton placed as PlayPose places it.
    void PerformPose(const PoseRecord& pose, const BoneLengths& own);
    // The generated model and the reference points follow the skeleton's
    // pose, and the model's shape is rebuilt when it is on show.
    void FollowPose(const GeneratedModelPosing& posing);
    // The pose the placed skeleton has, as FollowPose applies it.
    PoseRecord PlacedPose();
    // Whether posing moves the generated model on show, whose shape must then
    // be rebuilt.
    bool ShowsPosedGenerated(const GeneratedModelPosing& posing) const;
    void RebuildGeneratedShape();
    Vector3 ScenePosition(const Joint& joint) const;
    void Tell(const std::string& message);
};
