import { normaliseSiteAddress } from '../../api/siteAddress';
import { truncateForDisplay } from '../../format';
import type { Site } from '../../state/site';

/** A stored address in its one form; an address an older build kept unchecked is compared as it is. */
function normalised(url: string): string {
  const checked = normaliseSiteAddress(url);
  return checked.ok ? checked.value : url;
}

/**
 * Why the address may not be registered: another site of the list already
 * has it, once both are in their one normalised form (scheme and host in
 * lower case, default port and final "/" dropped, international names in
 * their ASCII form). `exceptId` is the site being edited, whose own address
 * is no duplicate. Null when the address is free.
 */
export function duplicateProblem(sites: readonly Site[], url: string, exceptId: string | null = null): string | null {
  const wanted = normalised(url);
  const other = sites.find((site) => site.id !== exceptId && normalised(site.url) === wanted);
  return other ? `Ce site est déjà configuré (${truncateForDisplay(other.name === '' ? other.url : other.name, 80)})` : null;
}
