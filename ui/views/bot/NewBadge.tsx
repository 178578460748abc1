/** Beside a bot first seen in the range shown. */
export function NewBadge() {
  return (
    <span className="new-badge" title="Vu pour la première fois sur cette période">
      Nouveau
    </span>
  );
}
