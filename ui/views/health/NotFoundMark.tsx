/**
 * Beside a top page answered 404 more often than not. The code is drawn by
 * the style sheet, so the cell's text stays the address alone.
 */
export function NotFoundMark() {
  return (
    <span
      className="http-status status-4xx not-found-mark"
      data-status="404"
      role="img"
      aria-label="Répond surtout 404"
      title="Cette adresse répond surtout 404 aux robots"
    />
  );
}
