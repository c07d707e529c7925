# H.264 clips from x264, and in clips.tsv the MD5 of the pictures that ffmpeg decodes from each. The table has the
# columns of the conformance vectors' streams.tsv. refused/ holds what the decoder does not support, seeds/ tiny clips,
# damaged/ clips that have lost slices or pictures on the way.

supported=(--bframes 0 --weightp 0 --ref 2)

# scene NAME SIZE PICTURES: writes y4m to the standard output.
scene() {
    local graph
    case $1 in
    moving) graph="testsrc2=s=$2:r=25,noise=alls=6:allf=t" ;;
    zoom) graph="mandelbrot=s=$2:r=25:end_pts=20" ;;
    pan) graph="testsrc2=s=640x480:r=25,rotate=n/40,crop=${2/x/:}:n*13:n*7" ;;
    noise) graph="color=gray:s=$2:r=25,noise=alls=100:allf=t+u,drawbox=16:0:16:32:gray:fill" ;;
    esac
    ffmpeg -v error -f lavfi -i "$graph" -frames:v "$3" -pix_fmt yuv420p -f yuv4mpegpipe -
}

# encode FILE SCENE SIZE PICTURES X264_OPTION...
encode() {
    scene "$2" "$3" "$4" | x264 --quiet --no-progress --threads 1 --demuxer y4m "${@:5}" -o "$1" - 2>/dev/null
}

# damage IN OUT PICTURE.SLICE=FATE...: copies an Annex B stream, losing the slices named ("lost") or cutting them to
# half their length ("cut"). Pictures and their slices count from 0; the slice "*" stands for all of a picture's.
damage() {
    local -A fates=()
    local rule
    for rule in "${@:3}"; do
        fates[${rule%=*}]=${rule#*=}
    done

    local starts
    mapfile -t starts < <(LC_ALL=C grep -obUaP '\x00\x00\x01' "$1" | cut -d: -f1)
    starts+=("$(stat -c %s "$1")")
    local i start length type first fate picture=-1 slice=0
    for ((i = 0; i + 1 < ${#starts[@]}; i++)); do
        start=${starts[i]}
        length=$((starts[i + 1] - start))
        read -r type first < <(od -An -tu1 -j $((start + 3)) -N 2 "$1")
        fate=kept
        if (((type & 31) == 1 || (type & 31) == 5)); then
            # first_mb_in_slice is 0, written as ue(v), when its first bit is set.
            if ((first & 128)); then
                picture=$((picture + 1)) slice=0
            else
                slice=$((slice + 1))
            fi
            fate=${fates[$picture.$slice]:-${fates[$picture.*]:-kept}}
        fi
        case $fate in
        kept) dd if="$1" iflag=skip_bytes,count_bytes skip="$start" count="$length" status=none ;;
        cut) dd if="$1" iflag=skip_bytes,count_bytes skip="$start" count=$((length / 2)) status=none ;;
        esac
    done >"$2"
}

# list FILE SIZE PICTURES EXACT_WITH_WORKERS
list() {
    local md5
    md5=$(ffmpeg -nostdin -v error -apply_cropping 0 -f h264 -i "$1" -vsync passthrough -f rawvideo - | md5sum)
    printf '%s\t%s\t%s\t2\t%s\t%s\t%s\n' "$1" "${2%x*}" "${2#*x}" "$3" "$4" "${md5%% *}" >>clips.tsv
}

# clip NAME SCENE SIZE PICTURES X264_OPTION...
clip() {
    encode "$1.264" "$2" "$3" "$4" "${supported[@]}" "${@:5}"
    list "$1.264" "$3" "$4" "${exact_with_workers:-yes}"
}

# seed NAME SCENE SIZE PICTURES X264_OPTION...: without x264's long SEI message, on which mutations would be wasted.
seed() {
    encode seed.264 "$2" "$3" "$4" "${supported[@]}" "${@:5}"
    ffmpeg -nostdin -v error -i seed.264 -c copy -bsf:v filter_units=remove_types=6 "seeds/$1.264"
    rm seed.264
}

mkdir seeds refused damaged changed
printf 'file\twidth\theight\trefs\tpictures\texact_with_workers\tmd5\n' >clips.tsv

for entropy in cavlc cabac; do
    mode=(--partitions all)
    [[ $entropy == cabac ]] || mode+=(--no-cabac)

    clip ${entropy}_main zoom 176x144 12 "${mode[@]}" --profile main --qp 24 --subme 9 --keyint 8
    clip ${entropy}_high pan 176x144 12 "${mode[@]}" --crf 20 --me umh --merange 64
    clip ${entropy}_matrices moving 176x144 6 "${mode[@]}" --cqm jvt --qp 14
    clip ${entropy}_constrained_intra pan 176x144 8 "${mode[@]}" --constrained-intra --intra-refresh --keyint 4
    clip ${entropy}_qp1 moving 96x64 4 "${mode[@]}" --qp 1
    clip ${entropy}_qp51 pan 176x144 8 "${mode[@]}" --qp 51 --deblock 6:6 --chroma-qp-offset 12
    clip ${entropy}_offsets moving 176x144 6 "${mode[@]}" --crf 36 --aq-strength 3 --deblock -3:4 --chroma-qp-offset -9
    clip ${entropy}_unfiltered zoom 176x144 6 "${mode[@]}" --no-deblock
    clip ${entropy}_pcm noise 64x48 3 "${mode[@]}" --qp 1 --no-psy --subme 7
    clip ${entropy}_smallest pan 32x32 12 "${mode[@]}" --crf 18
    clip ${entropy}_four_slices moving 352x288 6 "${mode[@]}" --sliced-threads --threads 4
    exact_with_workers=no clip ${entropy}_short_slices pan 176x144 6 "${mode[@]}" --slice-max-mbs 7

    seed ${entropy}_high pan 48x32 4 "${mode[@]}" --cqm jvt --crf 30
    seed ${entropy}_slices zoom 64x64 3 "${mode[@]}" --slice-max-mbs 5 --crf 36 --fake-interlaced --constrained-intra
    seed ${entropy}_pcm noise 32x32 2 "${mode[@]}" --qp 1 --no-psy --subme 7
done

# x264 writes neither field pictures nor long-term references; this hand-made seed has both.
base64 -d >seeds/fields.264 <<'END'
AAAAAWdNAB7lISJAAAAAAWjOPIAAAAABJbggBRNSak1JqTUmpNSawAAAAAEB44FSv9/94AAAAAEB
4wHSt9//4AAAAAEhuOCqJqTUmpNYAAAAASG4wMompNSak1gAAAABIblA9F0TUmpNSawAAAABIeWE
ZX///AAAAAEB5gmlb77//77/wAAAAAEh5wXRW///8AAAAAEhueGKJqTUmpNYAAAAASG6QaompNSa
k1gAAAABIemHS5YdQeh6yKy/Xy/fgAAAAAEhuuHysh0QybZDrRNSak1JrAAAAAEhusITrRNSak1J
rAAAAAEh7YjNQZbIrfyf/XgAAAABIe0JZX///AAAAAEB74nSv9994AAAAAEB7wpMr/N8v14=
END

clip baseline moving 704x576 4 --profile baseline --bitrate 1500
exact_with_workers=no clip baseline_five_slices pan 176x144 12 --profile baseline --slices 5 --crf 26 --deblock 2:-1
clip cropped zoom 202x118 6
clip full_hd moving 1920x1080 3 --crf 30 --preset veryfast --sliced-threads --threads 4

# What a live camera or a damaged file may bring: four slices a picture, some of them lost or cut short, and a picture
# lost whole.
encode four_slices_cavlc.264 moving 352x288 12 "${supported[@]}" --profile baseline --slices 4
encode four_slices_cabac.264 pan 176x144 8 "${supported[@]}" --slices 4
damage four_slices_cavlc.264 damaged/lost_slices.264 0.2=lost 9.2=lost
damage four_slices_cavlc.264 damaged/cut_slices.264 0.1=cut 5.3=cut
damage four_slices_cabac.264 damaged/cabac_lost_slices.264 0.2=lost 4.1=lost 4.3=cut
damage four_slices_cabac.264 damaged/lost_picture.264 3.*=lost
damage full_hd.264 damaged/full_hd_lost_slices.264 0.1=lost 2.3=cut
rm four_slices_cavlc.264 four_slices_cabac.264

# A camera whose I pictures after the first are not IDR pictures, at 10 and 20 (x264 makes 30 an IDR picture), so
# that frame_num, of 16 values, wraps between them; with one reference picture, nothing after an I picture predicts
# from before it. In damaged/ the clip with pictures lost on the way.
printf '0 I\n10 i\n20 i\n30 i\n' >camera.qp
encode camera.264 moving 176x144 40 --bframes 0 --weightp 0 --ref 1 --keyint 1000 --no-scenecut --qpfile camera.qp
ffmpeg -nostdin -v error -i camera.264 -f rawvideo camera.yuv
for lost in 5-9 12-19 14-17 16-19; do
    rules=()
    for ((picture = ${lost%-*}; picture <= ${lost#*-}; picture++)); do
        rules+=("$picture.*=lost")
    done
    damage camera.264 "damaged/camera_lost_$lost.264" "${rules[@]}"
done
rm camera.qp

# A camera that changes its size for a while and back, each part with parameter sets of its own under the same ids;
# resized.yuv holds ffmpeg's pictures of the two small parts.
encode resized_1.264 moving 176x144 10 "${supported[@]}"
encode resized_2.264 pan 352x288 10 "${supported[@]}"
encode resized_3.264 zoom 176x144 10 "${supported[@]}"
cat resized_{1,2,3}.264 >resized.264
for part in 1 3; do
    ffmpeg -nostdin -v error -i resized_$part.264 -f rawvideo -
done >resized.yuv
rm resized_{1,2,3}.264

# A camera that repeats its parameter sets before each IDR picture, in three parts of ten pictures; and in changed/ a
# middle part that it may send instead, which asks for more than 352x288 with two reference frames (the larger one's
# set with HRD parameters). repeated.yuv holds ffmpeg's pictures.
encode repeated_1.264 moving 352x288 10 "${supported[@]}"
encode repeated_2.264 pan 352x288 10 "${supported[@]}"
encode repeated_3.264 zoom 352x288 10 "${supported[@]}"
cat repeated_{1,2,3}.264 >repeated.264
ffmpeg -nostdin -v error -i repeated.264 -f rawvideo - >repeated.yuv
rm repeated_{1,2,3}.264
encode changed/704x576.264 moving 704x576 10 "${supported[@]}" --nal-hrd vbr --vbv-maxrate 2000 --vbv-bufsize 2000
encode changed/chroma_422.264 pan 352x288 10 "${supported[@]}" --output-csp i422
encode changed/three_references.264 pan 352x288 10 "${supported[@]}" --ref 3

for idc in 1 2; do
    scene pan 176x144 8 | ffmpeg -v error -i - -c:v libx264 -threads 1 \
        -x264-params cabac-idc=$idc:bframes=0:weightp=0:ref=2:partitions=all cabac_init_$idc.264
    list cabac_init_$idc.264 176x144 8 yes
done

encode refused/weighted.264 moving 64x64 3 --ref 2 --bframes 0
encode refused/x264_defaults.264 moving 64x64 3
encode refused/mbaff.264 moving 64x64 3 "${supported[@]}" --interlaced
encode refused/chroma_422.264 moving 64x64 3 "${supported[@]}" --output-csp i422
encode refused/monochrome.264 moving 64x64 3 "${supported[@]}" --output-csp i400
encode refused/ten_bits.264 moving 64x64 3 "${supported[@]}" --output-depth 10
encode refused/lossless.264 moving 64x64 3 "${supported[@]}" --qp 0
encode refused/three_references.264 moving 64x64 3 "${supported[@]}" --ref 3
encode refused/too_wide.264 moving 192x64 3 "${supported[@]}"
encode refused/too_narrow.264 moving 16x64 3 "${supported[@]}"
