# What the tests that read the editor over the AT-SPI bus share (atspi_smoke.py, fit_screen.py).


def find(root, pred, depth=0):
    """The first node under root, in tree order, that pred holds for; None when there is none
    (or the tree changes under the search)."""
    if root is None or depth > 30:
        return None
    try:
        if pred(root):
            return root
        for i in range(root.childCount):
            hit = find(root.getChildAtIndex(i), pred, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None
