# Sourced by the set-up and test scripts, which write build folders into the
# checkout and install into the home of whoever runs them.
#
# require_checkout_owner SCRIPT: the script runs as the user who owns the
# checkout, so nothing it writes ends up owned by another user. Under sudo
# (or as root in another user's checkout) it stops and says how to run it: the
# scripts ask sudo themselves for the package installs, and nothing else.
require_checkout_owner() {
    local owner
    owner=$(stat -c %u .)
    if [[ $owner != "$(id -u)" ]]; then
        local name
        name=$(id -nu "$owner" 2>/dev/null || echo "uid $owner")
        echo "$1: this checkout belongs to $name; run it as $name, without sudo (it asks sudo for the package installs)" >&2
        exit 1
    fi
}
